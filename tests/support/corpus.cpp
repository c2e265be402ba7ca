/*
 * Collects the rows of the corpus tables into flat lists of files with their expected IDs. Both
 * list functions find the tables, read each through ReadTable and rewrite its paths to be relative
 * to the corpus folder. A corpus folder that does not exist gives an empty list, not an error.
 */
#include "support/corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace fitest {
namespace {

// Rows of a table: path, expected ID, the program that made it; '#' starts a comment.
std::vector<CorpusFile> ReadTable(const fs::path &table) {
    std::vector<CorpusFile> rows;
    std::ifstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        CorpusFile row;
        std::string id;
        // A row needs a path and an ID, or it is skipped; the third field may be missing. An ID
        // that does not start with a number makes stoul throw.
        if (!std::getline(fields, row.path, '\t') || !std::getline(fields, id, '\t')) continue;
        std::getline(fields, row.madeBy);
        row.id = unsigned(std::stoul(id));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

std::string CorpusDir() { return (fs::path(FI_TEST_DATA_DIR) / "corpus").string(); }

std::vector<CorpusFile> CorpusFiles() {
    fs::path corpus = CorpusDir();
    std::vector<fs::path> tables;
    if (fs::exists(corpus / "expected.tsv")) tables.push_back(corpus / "expected.tsv");
    if (fs::exists(corpus)) {
        std::vector<fs::path> dirs;
        for (const auto &dir : fs::directory_iterator(corpus))
            if (dir.is_directory() && fs::exists(dir.path() / "expected.tsv")) dirs.push_back(dir.path());
        // Directory iteration has no fixed order, so sorting keeps the rows in the same order on
        // each run.
        std::sort(dirs.begin(), dirs.end());
        for (const fs::path &d : dirs) tables.push_back(d / "expected.tsv");
    }
    // A family's table may give paths relative to its own folder.
    std::vector<CorpusFile> rows;
    for (const fs::path &t : tables) {
        std::string prefix = t.parent_path() == corpus ? "" : t.parent_path().filename().string() + "/";
        for (CorpusFile row : ReadTable(t)) {
            // For a folder "zip", "a.bin" becomes "zip/a.bin" while "zip/a.bin" stays. The top
            // table's empty prefix matches every path, so its rows are unchanged.
            if (row.path.rfind(prefix, 0) != 0) row.path = prefix + row.path;
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<CorpusFile> ExtendedCorpusFiles() {
    fs::path extended = fs::path(CorpusDir()) / "extended";
    std::vector<fs::path> dirs;
    if (fs::exists(extended))
        for (const auto &dir : fs::directory_iterator(extended))
            if (dir.is_directory() && fs::exists(dir.path() / "expected.tsv")) dirs.push_back(dir.path());
    std::sort(dirs.begin(), dirs.end());
    std::vector<CorpusFile> rows;
    for (const fs::path &d : dirs) {
        const std::string prefix = "extended/" + d.filename().string() + "/";
        for (CorpusFile row : ReadTable(d / "expected.tsv")) {
            // Unlike in CorpusFiles, the prefix is added unconditionally, so these tables must
            // give paths relative to their own folder.
            row.path = prefix + row.path;
            rows.push_back(row);
        }
    }
    return rows;
}

}  // namespace fitest
