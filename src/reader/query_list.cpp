// The query list and its text (see query_list.h).
#include "reader/query_list.h"

#include <cstring>

namespace VESK {

namespace {

// Puts a backslash before every line feed of text.
void escapeLineFeeds(std::string& text) {
    for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 2)) text.insert(i, 1, '\\');
}

}  // namespace

void QueryList::add(const std::string& formula, const std::string& comment) { entries_.emplace_back(formula, comment); }

const char* QueryList::text() {
    if (text_) return text_.get();
    if (entries_.empty()) return nullptr;
    std::string all;
    for (auto& [formula, comment] : entries_) {
        all += "/*\n";
        all += comment;
        all += "\n*/\n";
        escapeLineFeeds(formula);
        all += "\n";
        all += formula;
        all += "\n\n";
    }
    text_ = std::make_unique<char[]>(all.size() + 1);
    std::memcpy(text_.get(), all.c_str(), all.size() + 1);
    return text_.get();
}

}  // namespace VESK
