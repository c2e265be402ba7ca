// Armoured certificates, keys and messages by their BEGIN line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/registry.h"
#include "text/armour.h"
#include "text/text_rules.h"

namespace {

std::span<const uint8_t> Span(const std::string &s) {
    return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}

struct ArmourCase {
    std::string text;
    uint16_t id;
    uint16_t rule;
};

const uint16_t kPem = fitext::kRulePemArmour, kPgp = fitext::kRuleOpenPgpArmour;

const std::vector<ArmourCase> kArmourCases = {
    {"-----BEGIN CERTIFICATE-----\nMIIB\n", fiformat::kPemCertificate, kPem},
    {"\n\n-----BEGIN CERTIFICATE-----\r\n", fiformat::kPemCertificate, kPem},
    {"-----BEGIN TRUSTED CERTIFICATE-----\n", fiformat::kPemCertificate, kPem},
    {"-----BEGIN X509 CERTIFICATE-----\n", fiformat::kPemCertificate, kPem},
    {"-----BEGIN CERTIFICATE REQUEST-----\n", fiformat::kPemCertificateRequest, kPem},
    {"-----BEGIN NEW CERTIFICATE REQUEST-----\n", fiformat::kPemCertificateRequest, kPem},
    {"-----BEGIN X509 CRL-----\n", fiformat::kPemRevocationList, kPem},
    {"-----BEGIN PRIVATE KEY-----\n", fiformat::kPemPrivateKey, kPem},
    {"-----BEGIN ENCRYPTED PRIVATE KEY-----\n", fiformat::kPemPrivateKey, kPem},
    {"-----BEGIN RSA PRIVATE KEY-----\n", fiformat::kPemPrivateKey, kPem},
    {"-----BEGIN EC PRIVATE KEY-----\n", fiformat::kPemPrivateKey, kPem},
    {"-----BEGIN OPENSSH PRIVATE KEY-----\n", fiformat::kPemPrivateKey, kPem},
    {"-----BEGIN PUBLIC KEY-----\n", fiformat::kPemPublicKey, kPem},
    {"-----BEGIN RSA PUBLIC KEY-----\n", fiformat::kPemPublicKey, kPem},
    {"-----BEGIN PGP PUBLIC KEY BLOCK-----\n", fiformat::kOpenPgpPublicKey, kPgp},
    {"-----BEGIN PGP PRIVATE KEY BLOCK-----\n", fiformat::kOpenPgpPrivateKey, kPgp},
    {"-----BEGIN PGP SIGNATURE-----\n", fiformat::kOpenPgpSignature, kPgp},
    {"-----BEGIN PGP MESSAGE-----\n", fiformat::kOpenPgpMessage, kPgp},
    {"-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n", fiformat::kOpenPgpSignedMessage, kPgp},
    // Labels not listed, broken lines, armour not at the start.
    {"-----BEGIN DH PARAMETERS-----\n", 0, 0},
    {"-----BEGIN CERTIFICATE----\n", 0, 0},
    {"-----BEGIN CERTIFICATES-----\n", 0, 0},
    {"----BEGIN CERTIFICATE-----\n", 0, 0},
    {"-----BEGIN certificate-----\n", 0, 0},
    {"-----BEGIN " + std::string(100, 'A'), 0, 0},
    {"subject=CN=x\n-----BEGIN CERTIFICATE-----\n", 0, 0},
    {"-----BEGIN ", 0, 0},
};

TEST(Armour, NamedByTheBeginLabel) {
    for (const ArmourCase &c : kArmourCases) {
        FIRefinement r = fitext::ClassifyArmour(Span(c.text));
        EXPECT_EQ(r.id, c.id) << c.text;
        EXPECT_EQ(r.rule, c.rule) << c.text;
    }
}

}  // namespace
