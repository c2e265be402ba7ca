/*
 * Runs the text rules on bytes in memory, either over a classic ID the caller supplies or over one
 * identified first from the same bytes and handed back through classicId.
 */
#include "support/refine_text.h"

#include "fi/fi.h"
#include "io/reader.h"
#include "support/counting_object.h"
#include "support/identify.h"
#include "text/text_refine.h"

namespace fitest {

FIRefinement RefineTextBytes(const std::vector<uint8_t> &bytes, uint16_t classicId, bool textFallback) {
    CountingObject obj(bytes);
    FIReader *reader = FIReaderCreate(&obj.io);
    FIRefinement r = FIRefineText(reader, classicId, textFallback);
    // The reader is freed while obj, which it reads from, still exists.
    FIReaderFree(reader);
    return r;
}

FIRefinement ClassicThenText(const std::vector<uint8_t> &bytes, const std::string &name, bool textFallback,
                             uint16_t *classicId) {
    *classicId = IdentifyBytes(bytes, name, textFallback);
    return RefineTextBytes(bytes, *classicId, textFallback);
}

}  // namespace fitest
