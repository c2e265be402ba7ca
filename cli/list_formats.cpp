// The catalogue comes from the library's enumeration, so the list is exactly
// what FIGetFirstId / FIGetNextId hand out, with the bundled host's media types.
#include "list_formats.h"

#include <cstdio>
#include <string>

#include "fi/fi_host.h"
#include "csv_field.h"
#include "json_string.h"

namespace fid {
namespace {

constexpr uint16_t kNameSize = 256;

// Which catalogue an ID belongs to, as the library's catalogue says.
const char *CatalogueOf(uint16_t id) {
    FIFormatInfo info{};
    // An ID the library has no information on counts as classic.
    return FIGetFormatInfo(id, &info) != 0 && info.catalogue == FI_CATALOGUE_EXTENDED ? "extended" : "classic";
}

void AppendFormat(std::string &out, OutputFormat format, uint16_t id, const std::string &name, const char *media) {
    switch (format) {
        case OutputFormat::Text:
            // Tab-separated, with the name written as the library gives it, without quoting or
            // escaping.
            out += std::to_string(id) + '\t' + media + '\t' + name + '\t' + CatalogueOf(id) + '\n';
            return;
        case OutputFormat::Json:
            out += "{\"id\":" + std::to_string(id) + ",\"name\":";
            AppendJsonString(out, name);
            out += ",\"media_type\":";
            AppendJsonString(out, media);
            out += ",\"catalogue\":";
            AppendJsonString(out, CatalogueOf(id));
            out += "}\n";
            return;
        case OutputFormat::Csv:
            out += std::to_string(id) + ',';
            AppendCsvField(out, name);
            out += ',';
            AppendCsvField(out, media);
            out += ',';
            // One of two fixed words without a comma or quote, so it needs no CSV quoting.
            out += CatalogueOf(id);
            out += kCsvLineEnd;
            return;
    }
}

}  // namespace

bool ListFormats(const Options &options) {
    std::string out;
    // Only CSV has a header, and it is written even if the enumeration yields nothing.
    if (options.format == OutputFormat::Csv) out += std::string("id,name,media_type,catalogue") + kCsvLineEnd;
    // The enumeration keeps its place in state, so the same variable must go to each call.
    uint16_t state = 0;
    uint16_t id = 0;
    char name[kNameSize] = "";
    // Each step overwrites id and name, so the record is appended before the next call; zero ends
    // the list.
    for (int32_t more = FIGetFirstId(&state, &id, name, sizeof name); more != 0;
         more = FIGetNextId(&state, &id, name, sizeof name)) {
        AppendFormat(out, options.format, id, name, UTGetMediaType(id));
    }
    // The catalogue is gathered first and written in one go. fwrite may only fill the stdio
    // buffer, so an error such as a full disk can first show in the flush, which therefore counts
    // towards the result.
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
}

}  // namespace fid
