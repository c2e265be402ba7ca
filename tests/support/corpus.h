// The real-file corpus: every row of tests/corpus/expected.tsv and of each
// tests/corpus/<family>/expected.tsv.
#pragma once

#include <string>
#include <vector>

namespace fitest {

struct CorpusFile {
    std::string path;  // relative to tests/corpus
    unsigned id;       // the expected format ID
    std::string madeBy;
};

std::string CorpusDir();
std::vector<CorpusFile> CorpusFiles();
// Every row of tests/corpus/extended/<family>/expected.tsv, paths relative
// to tests/corpus; the IDs are those of identification with
// FI_IDFLAG_EXTENDED (and the text fallback).
std::vector<CorpusFile> ExtendedCorpusFiles();

}  // namespace fitest
