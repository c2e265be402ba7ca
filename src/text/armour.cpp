/*
 * Matches the opening line of the body against a fixed table of labels and returns the ID and rule
 * stored beside the match. One function narrows a single view step by step: blanks, opening
 * marker, label, closing dashes. Nothing is copied or kept between calls, and whatever follows the
 * closing dashes is not examined.
 */
#include "text/armour.h"

#include <cstddef>
#include <string_view>

#include "formats/registry.h"
#include "text/text_rules.h"

namespace fitext {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kDashes = "-----";
// Labels are short; a longer run without the closing dashes is no armour line.
constexpr size_t kMaxLabelLength = 64;

struct Label {
    std::string_view text;
    uint16_t id;
    uint16_t rule;
};

// Labels are compared whole and case-sensitively, so the order of rows does not matter, and each
// spelling needs its own row even where several share an ID.
constexpr Label kLabels[] = {
    // RFC 7468, and the labels OpenSSL and OpenSSH write besides.
    {"CERTIFICATE"sv, fiformat::kPemCertificate, kRulePemArmour},
    {"X509 CERTIFICATE"sv, fiformat::kPemCertificate, kRulePemArmour},
    {"TRUSTED CERTIFICATE"sv, fiformat::kPemCertificate, kRulePemArmour},
    {"CERTIFICATE REQUEST"sv, fiformat::kPemCertificateRequest, kRulePemArmour},
    {"NEW CERTIFICATE REQUEST"sv, fiformat::kPemCertificateRequest, kRulePemArmour},
    {"X509 CRL"sv, fiformat::kPemRevocationList, kRulePemArmour},
    {"PRIVATE KEY"sv, fiformat::kPemPrivateKey, kRulePemArmour},
    {"ENCRYPTED PRIVATE KEY"sv, fiformat::kPemPrivateKey, kRulePemArmour},
    {"RSA PRIVATE KEY"sv, fiformat::kPemPrivateKey, kRulePemArmour},
    {"DSA PRIVATE KEY"sv, fiformat::kPemPrivateKey, kRulePemArmour},
    {"EC PRIVATE KEY"sv, fiformat::kPemPrivateKey, kRulePemArmour},
    {"OPENSSH PRIVATE KEY"sv, fiformat::kPemPrivateKey, kRulePemArmour},
    {"PUBLIC KEY"sv, fiformat::kPemPublicKey, kRulePemArmour},
    {"RSA PUBLIC KEY"sv, fiformat::kPemPublicKey, kRulePemArmour},
    // RFC 4880, section 6.2.
    {"PGP PUBLIC KEY BLOCK"sv, fiformat::kOpenPgpPublicKey, kRuleOpenPgpArmour},
    {"PGP PRIVATE KEY BLOCK"sv, fiformat::kOpenPgpPrivateKey, kRuleOpenPgpArmour},
    {"PGP SIGNATURE"sv, fiformat::kOpenPgpSignature, kRuleOpenPgpArmour},
    {"PGP MESSAGE"sv, fiformat::kOpenPgpMessage, kRuleOpenPgpArmour},
    {"PGP SIGNED MESSAGE"sv, fiformat::kOpenPgpSignedMessage, kRuleOpenPgpArmour},
};

bool IsBlankLineByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

FIRefinement ClassifyArmour(std::span<const uint8_t> body) {
    std::string_view text(reinterpret_cast<const char *>(body.data()), body.size());
    // Spaces and tabs go too, so an indented BEGIN line still matches. A body of blanks alone
    // leaves an empty view, which fails the next test.
    size_t start = 0;
    while (start < text.size() && IsBlankLineByte(text[start])) ++start;
    text.remove_prefix(start);
    if (text.substr(0, kBegin.size()) != kBegin) return {};
    text.remove_prefix(kBegin.size());
    // The window is 64 + 5 = 69 characters, so a 64-character label still shows all its closing
    // dashes, while one of 65 shows four and is refused. For "X509 CRL-----" close is 8.
    size_t close = text.substr(0, kMaxLabelLength + kDashes.size()).find(kDashes);
    if (close == std::string_view::npos) return {};
    std::string_view label = text.substr(0, close);
    for (const Label &l : kLabels)
        if (label == l.text) return {l.id, l.rule, 0};
    return {};
}

}  // namespace fitext
