// The extended catalogue's checkers and refiners. Checkers are called from
// entries of the extended table and answer an ID or 0, as the classic ones
// do; refiners look again at a file whose classic answer their rules name.
#pragma once

#include <cstdint>

#include "io/reader.h"
#include "signature/refinement.h"

// multimedia/ and graphics/: media containers told apart by their content.
uint16_t FICheckIsoMedia(FIReader *reader);    // 'ftyp' box at 4: MP4, M4A, MOV, 3GP, HEIC/HEIF, AVIF
uint16_t FICheckMatroska(FIReader *reader);    // EBML header: Matroska or WebM by DocType
uint16_t FICheckOgg(FIReader *reader);         // 'OggS': Vorbis, Opus, Theora, FLAC by the first packet
uint16_t FICheckId3Audio(FIReader *reader);    // ID3v2 tag, then MPEG audio (MP3)
uint16_t FICheckMpegFrames(FIReader *reader);  // three MPEG audio or ADTS frames in a row, no tag
uint16_t FICheckDicom(FIReader *reader);       // 'DICM' after the 128-byte preamble
uint16_t FICheckIccProfile(FIReader *reader);  // 'acsp' at 36

// archives/: a ZIP (classic 1802 or 1803) looked into through its central
// directory: OOXML, ODF, EPUB, JAR, APK. Rules 600..649.
FIRefinement FIRefineZipPackage(FIReader *reader);
// storage/: a structured storage whose classic answer is 1999: encrypted
// OOXML, MSI, Outlook MSG. Rules 650..699.
FIRefinement FIRefineStorage(FIReader *reader);
// Names of the refiners' rules; nullptr for a number they do not own.
const char *FIZipRuleName(uint16_t rule);
const char *FIStorageRuleName(uint16_t rule);
