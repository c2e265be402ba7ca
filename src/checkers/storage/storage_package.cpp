// Structured storages that the classic table leaves unidentified, named by
// their root class ID or by the elements they hold: a Windows Installer
// package, an encrypted Office Open XML document, an Outlook message
// written without the message class ID. Each element is opened by name and
// closed before the next; only the first four bytes of one stream are read.
#include <cstring>

#include "checkers/extended.h"
#include "checkers/storage/element.h"
#include "checkers/storage/storage_package.h"
#include "formats/registry.h"
#include "io/primitives.h"

namespace {

using fistorage::kRuleEncryptedPackage;
using fistorage::kRuleInstallerClass;
using fistorage::kRuleMessageProperties;

constexpr size_t kClassIdSize = 16;
// {000C1084-0000-0000-C000-000000000046} in the binary layout: the first
// three groups little-endian, the rest byte by byte.
constexpr uint8_t kInstallerClassId[kClassIdSize] = {0x84, 0x10, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// ECMA-376 encryption: the description, then the encrypted package.
constexpr char kEncryptionInfoStream[] = "EncryptionInfo";
constexpr char kEncryptedPackageStream[] = "EncryptedPackage";
// The description opens with a version pair: 3.2 or 4.2 (standard), 3.3
// or 4.3 (extensible), 4.4 (agile); 2 as the major version is also written.
constexpr int32_t kMinEncryptionMajor = 2, kMaxEncryptionMajor = 4;
constexpr int32_t kMinEncryptionMinor = 2, kMaxEncryptionMinor = 4;

// An Outlook message's property stream and named-property storage.
constexpr char kMessagePropertiesStream[] = "__properties_version1.0";
constexpr char kMessageNamesStorage[] = "__nameid_version1.0";

bool HasClassId(IOObject *io, const uint8_t (&wanted)[kClassIdSize]) {
    uint8_t classId[kClassIdSize] = {};
    return io->GetInfo(io, IOINFO_CLASSID, classId) == 0 && std::memcmp(classId, wanted, kClassIdSize) == 0;
}

bool HasElement(IOObject *io, uint32_t openType, const char *name) {
    return fistorage::Element(io, openType, name).IsOpen();
}

bool KnownEncryptionVersion(IOObject *io) {
    fistorage::Element info(io, IOOPEN_STREAM, kEncryptionInfoStream);
    FIReader *r = info.Reader();
    if (r == nullptr) return false;
    int32_t major = FIReadLE16(r), minor = FIReadLE16(r);
    return major >= kMinEncryptionMajor && major <= kMaxEncryptionMajor && minor >= kMinEncryptionMinor &&
           minor <= kMaxEncryptionMinor;
}

bool IsEncryptedPackage(IOObject *io) {
    return KnownEncryptionVersion(io) && HasElement(io, IOOPEN_STREAM, kEncryptedPackageStream);
}

bool IsMessage(IOObject *io) {
    return HasElement(io, IOOPEN_STREAM, kMessagePropertiesStream) &&
           HasElement(io, IOOPEN_STORAGE, kMessageNamesStorage);
}

}  // namespace

FIRefinement FIRefineStorage(FIReader *reader) {
    if (reader == nullptr || reader->io == nullptr || !fistorage::IsStorage(reader->io)) return {};
    IOObject *io = reader->io;
    if (HasClassId(io, kInstallerClassId)) return {fiformat::kWindowsInstaller, kRuleInstallerClass, 0};
    if (IsEncryptedPackage(io)) return {fiformat::kEncryptedOoxml, kRuleEncryptedPackage, 0};
    // The classic catalogue names a message by its class ID; one written
    // without it is named by its streams, with the same ID.
    if (IsMessage(io)) return {fiformat::kMicrosoftOutlookMessage, kRuleMessageProperties, 0};
    return {};
}

const char *FIStorageRuleName(uint16_t rule) {
    switch (rule) {
        case kRuleEncryptedPackage: return "Structured storage: EncryptionInfo and EncryptedPackage streams";
        case kRuleInstallerClass: return "Structured storage: Windows Installer class ID";
        case kRuleMessageProperties: return "Structured storage: Outlook message property stream";
        default: return nullptr;
    }
}
