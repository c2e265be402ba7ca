// Every checker: a pure function of the reader it is given, answering a
// format ID or 0 when the file is not of its format.
#pragma once

#include <cstdint>

#include "io/reader.h"

// storage/
uint16_t FICheckStorageByStreams(FIReader *reader);
uint16_t FICheckNativeContent(FIReader *reader);
uint16_t FICheckSummaryInfoVersion(FIReader *reader);
uint16_t FICheckWorkbookYear(FIReader *reader);

// markup/
uint16_t FICheckHtml(FIReader *reader);
uint16_t FICheckXml(FIReader *reader);
uint16_t FICheckMailHeaders(FIReader *reader);
uint16_t FICheckVCard(FIReader *reader);

// documents/
uint16_t FICheckTextBlockHeader(FIReader *reader);
uint16_t FICheckTextDirectory(FIReader *reader);
uint16_t FICheckCodeCensus(FIReader *reader);
uint16_t FICheckHighBitText(FIReader *reader);
uint16_t FICheckLayoutTrailer(FIReader *reader);
uint16_t FICheckLengthChain(FIReader *reader);
uint16_t FICheckWordChecksum(FIReader *reader);
uint16_t FICheckPageMarkers(FIReader *reader);
uint16_t FICheckEscapeHeader(FIReader *reader);
uint16_t FICheckPipeSequence120(FIReader *reader);
uint16_t FICheckPipeSequence118(FIReader *reader);
uint16_t FICheckWordProHeader(FIReader *reader);
uint16_t FICheckFunctionCodes(FIReader *reader);

// databases/
uint16_t FICheckDescriptorHeader(FIReader *reader);
// Needs a field count other than 0 and a valid type code for each field counted. A layout byte
// above 8 gives the wide table's ID whatever the version word says; otherwise a version word of
// 0x0800 selects the V8 ID.
uint16_t FICheckFieldTypeList(FIReader *reader);
// Compares the eight bytes at 34 with a copy whose offset is the word at 14 plus 15, then with one
// 42 bytes further on. A word of 1009 gives 1024, the lowest copy offset accepted.
uint16_t FICheckRepeatedKey(FIReader *reader);
// Follows a record's forward reference and requires the record there to point back. References are
// offsets plus 1, so a back reference of 101 confirms a record at 100.
uint16_t FICheckRecordBackLink(FIReader *reader);
// Tries offsets 0 to 492 in steps of 12 for the bytes FF FF FF 7F. A length known not to be a
// multiple of 512 fails first.
uint16_t FICheckSlotSentinel(FIReader *reader);

// spreadsheets/
uint16_t FICheckTypedRecords(FIReader *reader);

// graphics/
uint16_t FICheckFaxBitStream(FIReader *reader);
uint16_t FICheckDxfText(FIReader *reader);
uint16_t FICheckXbm(FIReader *reader);
uint16_t FICheckXpm(FIReader *reader);
uint16_t FICheckCgmBinary(FIReader *reader);
uint16_t FICheckIgesRecords(FIReader *reader);
uint16_t FICheckTaggedRecords(FIReader *reader);
uint16_t FICheckPostScript(FIReader *reader);
uint16_t FICheckEpsTiffPreview(FIReader *reader);
uint16_t FICheckMacPaint(FIReader *reader);
uint16_t FICheckJpegMarkers(FIReader *reader);
uint16_t FICheckIconResource(FIReader *reader);
uint16_t FICheckXwd(FIReader *reader);
uint16_t FICheckNetpbm(FIReader *reader);
uint16_t FICheckRecordTriple(FIReader *reader);

// archives/
uint16_t FICheckTarHeader(FIReader *reader);
uint16_t FICheckEmbeddedZip(FIReader *reader);
uint16_t FICheckEmbeddedLha(FIReader *reader);

// multimedia/
uint16_t FICheckMovieAtoms(FIReader *reader);
