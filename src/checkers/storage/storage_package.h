// The rules by which FIRefineStorage names a structured storage that the
// classic table leaves unidentified; 650..699 are theirs (FIGetRuleName).
#pragma once

#include <cstdint>

namespace fistorage {

enum StorageRule : uint16_t {
    kRuleEncryptedPackage = 650,  // EncryptionInfo (a known version) and EncryptedPackage streams
    kRuleInstallerClass = 651,    // the Windows Installer root class ID
    kRuleMessageProperties = 652, // an Outlook message's property stream and named-property storage
};
inline constexpr uint16_t kFirstStorageRule = 650;
inline constexpr uint16_t kLastStorageRule = 699;

}  // namespace fistorage
