// An entry's tests in words, read from its byte code, so that what --explain
// says can never drift from what the table does.
//
// Literal bytes are grouped by the position they are tested at: "bytes
// 'GIF8' '7'|'9' at offset 0". Printable characters go in quotes, other
// bytes in hexadecimal.
#include <cstdio>
#include <cstring>
#include <string>

#include "fi/fi.h"
#include "signature/bytecode.h"
#include "signature/table.h"

namespace {

using namespace fisig;

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kLastPrintable = 0x7E;

// The apostrophe counts as unprintable because it delimits the quoted runs; as a literal it comes
// out as 27.
bool Printable(uint8_t b) { return b >= kFirstPrintable && b <= kLastPrintable && b != '\''; }

std::string HexByte(uint8_t b) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", unsigned(b));
    return text;
}

std::string ByteWord(uint8_t b) {
    if (!Printable(b)) return HexByte(b);
    const char quoted[] = {'\'', char(b), '\'', '\0'};
    return quoted;
}

// Undoes the layout CLSID() stores: the first three groups are read back as little-endian numbers,
// so bytes 06 09 02 00 print as 00020906, and the last eight bytes print in stored order. The text
// takes 38 characters and a terminator.
std::string ClassIdWords(const uint8_t *p) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(OperandLe32(p)),
                  unsigned(OperandLe16(p + 4)), unsigned(OperandLe16(p + 6)), p[8], p[9], p[10], p[11], p[12], p[13],
                  p[14], p[15]);
    return text;
}

// The words of one entry, built left to right as the interpreter would run it.
class Description {
public:
    std::string words;
    uint32_t tests = 0;

    void Literal(uint8_t b) {
        StartBytes();
        if (Printable(b)) {
            // Neighbouring printable bytes share one pair of quotes, left open until another kind
            // of token or the end of the group: 41 42 00 gives 'AB' 00.
            if (!quoting_) { Space(); group_ += '\''; quoting_ = true; }
            group_ += char(b);
            return;
        }
        Token(HexByte(b));
    }

    void Test(const std::string &token) { StartBytes(); Token(token); }

    void Position(std::string where) {
        // The pending group was tested at the old position, so it is closed before where_ changes.
        CloseGroup();
        where_ = std::move(where);
    }

    void Clause(const std::string &clause, uint32_t kind) {
        CloseGroup();
        tests |= kind;
        Append(clause);
    }

    void Finish() { CloseGroup(); }

private:
    void StartBytes() { tests |= FI_ENTRY_TESTS_BYTES; }

    void Space() {
        if (!group_.empty()) group_ += ' ';
    }

    void Token(const std::string &token) {
        EndQuote();
        Space();
        group_ += token;
    }

    void EndQuote() {
        if (quoting_) group_ += '\'';
        quoting_ = false;
    }

    void CloseGroup() {
        EndQuote();
        // Moves with no bytes tested between them leave no words.
        if (group_.empty()) return;
        Append((firstGroup_ ? "bytes " : "") + group_ + " " + where_);
        firstGroup_ = false;
        group_.clear();
    }

    void Append(const std::string &clause) {
        if (!words.empty()) words += ", ";
        words += clause;
    }

    // Stands for bytes tested before the program's first seek or rewind.
    std::string where_ = "at the current position";
    std::string group_;
    bool quoting_ = false;
    bool firstGroup_ = true;
};

std::string OffsetWords(uint32_t offset) { return "at offset " + std::to_string(offset); }

std::string FromEndWords(int32_t offset) {
    // Widened before the sign is turned, since the lowest int32_t has no positive counterpart;
    // -128 gives "128 bytes before the end".
    return offset == 0 ? "at the end" : std::to_string(-int64_t(offset)) + " bytes before the end";
}

// One escape instruction at p (p[0] is the escape byte).
void DescribeEscape(const uint8_t *p, uint32_t &position, Description &d) {
    switch (p[1]) {
        // FF FF is the stored form of one literal FF byte, so it is described as a literal.
        case kEscape: d.Literal(kEscape); ++position; return;
        case kRewind: position = 0; d.Position(OffsetWords(0)); return;
        case kSeek: position = OperandLe32(p + 2); d.Position(OffsetWords(position)); return;
        case kSeekEnd: d.Position(FromEndWords(int32_t(OperandLe32(p + 2)))); return;
        case kNot: d.Test("not " + ByteWord(p[2])); return;
        case kEither: d.Test(ByteWord(p[2]) + "|" + ByteWord(p[3])); return;
        case kSkip: d.Test(p[2] == 1 ? "any byte" : std::to_string(p[2]) + " any bytes"); return;
        case kRange: {
            std::string range = HexByte(p[3]) + ".." + HexByte(p[4]);
            d.Test(p[2] == 1 ? range : std::to_string(p[2]) + " bytes in " + range);
            return;
        }
        case kNotRange16: {
            char text[64];
            std::snprintf(text, sizeof text, "%u words outside %04X..%04X", unsigned(p[2]), unsigned(OperandLe16(p + 3)),
                          unsigned(OperandLe16(p + 5)));
            d.Test(text);
            return;
        }
        case kExt:
            // The characters have no terminator in the byte code; their count is the operand at
            // p[2].
            d.Clause("file-name extension ." + std::string(reinterpret_cast<const char *>(p + 3), p[2]),
                     FI_ENTRY_TESTS_EXTENSION);
            return;
        case kClsid: d.Clause("storage class ID " + ClassIdWords(p + 2), FI_ENTRY_TESTS_CLASSID); return;
        case kCheck: d.tests |= FI_ENTRY_TESTS_CHECKER; return;   // the caller names the checker
        default: return;   // ID, END and escapes without meaning test nothing
    }
}

// Relies on an END or END TABLE escape to stop, as no length is passed in.
Description DescribeProgram(const uint8_t *p) {
    Description d;
    uint32_t position = 0;
    while (!(p[0] == kEscape && (p[1] == kEnd || p[1] == kEndTable))) {
        if (p[0] != kEscape) {
            d.Literal(p[0]);
            ++position;
            ++p;
            continue;
        }
        DescribeEscape(p, position, d);
        // Steps over the operands too, so that an FF among them is not read as a new escape:
        // NOT(0xFF) is stored as FF 03 FF and passed as three bytes.
        p += EscapeLength(p);
    }
    d.Finish();
    return d;
}

}  // namespace

// Entries are numbered from 1. Both outputs are cleared first, so an unknown number leaves zero
// tests and an empty string; either pointer may be null.
extern "C" int32_t FIDescribeEntry(uint16_t entry, uint32_t *tests, char *buffer, uint16_t size) {
    if (tests != nullptr) *tests = 0;
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    if (entry == 0 || entry > FISignatureEntryCount) return 0;
    Description d = DescribeProgram(FISignatureTable + FISignatureEntryStarts[entry - 1]);
    if (tests != nullptr) *tests = d.tests;
    if (buffer == nullptr || size == 0) return 0;
    // Text that does not fit is cut to leave room for the terminator: 40 characters into a size of
    // 10 copies 9, and 9 is returned, not the full length.
    size_t len = d.words.size() < size ? d.words.size() : size - 1u;
    std::memcpy(buffer, d.words.data(), len);
    buffer[len] = '\0';
    return int32_t(len);
}
