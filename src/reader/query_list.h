// The queries of a model document's queries element.
//
// A QueryList keeps one (formula, comment) pair of texts per query element,
// in document order, and builds on first request one text of all of them:
// per query a comment block, then the formula with every line feed escaped
// by a backslash. The text is built once and cached; queries added later
// do not reach it. Only the file route of model loading fills a list.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VESK {

class QueryList {
public:
    QueryList() = default;
    QueryList(const QueryList&) = delete;
    QueryList& operator=(const QueryList&) = delete;

    void add(const std::string& formula, const std::string& comment);
    // The query text, zero-terminated and owned by the list; null when the
    // list is empty. Building it escapes the line feeds of the stored
    // formulas in place.
    const char* text();

    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;  // (formula, comment)
    std::unique_ptr<char[]> text_;
};

}  // namespace VESK
