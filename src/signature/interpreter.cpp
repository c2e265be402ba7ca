/*
 * Executes one signature program: plain program bytes must equal the next bytes of the file, and
 * an escape pair selects a test, a move of the reader or an answer. Program pointer and reader
 * advance together, and the first step that fails ends the run with 0. The reading helpers use up
 * bytes even when they fail, so the next program has to position the reader itself or go on from
 * where this one stopped.
 */
#include "signature/interpreter.h"

#include "signature/bytecode.h"
#include "signature/dispatch.h"

using namespace fisig;

namespace {

constexpr uint16_t kNoMatch = 0;


bool ReadsByte(FIReader *r, uint8_t expected) { return FIGetByte(r) == expected; }

// Both bounds are inclusive, and a count of 0 reads nothing and succeeds.
bool ReadsAllInRange(FIReader *r, uint8_t n, uint8_t lo, uint8_t hi) {
    for (unsigned i = 0; i < n; ++i) {
        uint16_t c = FIGetByte(r);
        if (c == kEndOfData || c < lo || c > hi) return false;
    }
    return true;
}

bool ReadsWordsOutsideRange(FIReader *r, uint8_t n, uint16_t lo, uint16_t hi) {
    for (unsigned i = 0; i < n; ++i) {
        uint16_t first = FIGetByte(r);
        if (first == kEndOfData) return false;
        uint16_t second = FIGetByte(r);
        if (second == kEndOfData) return false;
        // Low byte first: 08 00 reads as 8 and passes entry 117's NOTRANGE16(1, 0, 6), while 06 00
        // reads as 6 and fails.
        uint16_t word = uint16_t(first + 256 * second);
        if (word >= lo && word <= hi) return false;
    }
    return true;
}

// Reads instead of seeking, so a skip that runs past the end of the data fails.
bool Skips(FIReader *r, uint8_t n) {
    for (unsigned i = 0; i < n; ++i)
        if (FIGetByte(r) == kEndOfData) return false;
    return true;
}

// Extension characters past the third read as 0, so a cursor that has run
// off the end never matches a character.
bool ExtensionContinuesWith(const char *extension, unsigned *extCursor, const uint8_t *chars,
                            uint8_t n) {
    for (unsigned i = 0; i < n; ++i, ++*extCursor) {
        char have = *extCursor < kExtensionSize ? extension[*extCursor] : '\0';
        if (uint8_t(have) != chars[i]) return false;
    }
    return true;
}

bool ClassIdEquals(const uint8_t *classId, const uint8_t *operand) {
    for (size_t i = 0; i < kClassIdSize; ++i)
        if (classId[i] != operand[i]) return false;
    return true;
}

}  // namespace

uint16_t FIMatchSignature(const uint8_t *pc, FIReader *r, const char *extension, int32_t isStorage,
                          const uint8_t *classId, FIMatchTrace *trace) {
    // Lives for the whole run, so a second EXT in a program goes on where the first stopped.
    unsigned extCursor = 0;
    for (;;) {
        if (*pc != kEscape) {
            if (!ReadsByte(r, *pc)) return kNoMatch;
            ++pc;
            continue;
        }
        const uint8_t *op = pc + 2;  // first operand
        switch (pc[1]) {
            case kEscape:
                // A doubled escape stands for the data byte itself.
                if (!ReadsByte(r, kEscape)) return kNoMatch;
                break;
            case kSeek:
                if (FIReaderSeek(r, OperandLe32(op), IOSEEK_SET) != 0) return kNoMatch;
                break;
            case kNot: {
                uint16_t c = FIGetByte(r);
                if (c == kEndOfData || c == op[0]) return kNoMatch;
                break;
            }
            case kRange:
                if (!ReadsAllInRange(r, op[0], op[1], op[2])) return kNoMatch;
                break;
            case kNotRange16:
                if (!ReadsWordsOutsideRange(r, op[0], OperandLe16(op + 1), OperandLe16(op + 3))) return kNoMatch;
                break;
            case kSkip:
                if (!Skips(r, op[0])) return kNoMatch;
                break;
            case kId:
                return OperandLe16(op);
            case kRewind:
                if (FIReaderSeek(r, 0, IOSEEK_SET) != 0) return kNoMatch;
                break;
            case kCheck: {
                uint16_t answer = FIRunChecker(OperandLe16(op), r);
                // Set only with an answer; when the checker refuses, the caller's value stays.
                if (trace != nullptr && answer != kNoMatch) trace->checker = OperandLe16(op);
                return answer;
            }
            case kEither: {
                uint16_t c = FIGetByte(r);
                if (c != op[0] && c != op[1]) return kNoMatch;
                break;
            }
            case kExt:
                if (!ExtensionContinuesWith(extension, &extCursor, op + 1, op[0])) return kNoMatch;
                break;
            case kSeekEnd:
                if (FIReaderSeek(r, OperandLe32(op), IOSEEK_END) != 0) return kNoMatch;
                break;
            case kClsid:
                // isStorage is tested first, so classId is not read for a plain file.
                if (isStorage == 0 || !ClassIdEquals(classId, op)) return kNoMatch;
                break;
            case kEnd:
            case kEndTable:
                return kNoMatch;  // a program that runs into its own end answers nothing
            default:
                break;  // an escape without meaning does nothing
        }
        // Steps over the escape, its opcode and its operands, whose length depends on the opcode.
        pc += EscapeLength(pc);
    }
}
