// Line starts of a text, found once, so that the line of any offset is a
// binary search.
#include "text/line_index.h"

#include <algorithm>

namespace stormsewer {

namespace {

constexpr char END_OF_DATA_BYTE = 26;  // Ctrl-Z ends the data, as for the reader

}  // namespace

LineIndex::LineIndex(std::string_view bytes)
    : data_(bytes.substr(0, bytes.find(END_OF_DATA_BYTE))) {
    const std::uint64_t size = data_.size();
    std::uint64_t at = 0;
    while (at < size) {
        starts_.push_back(at);
        while (at < size && data_[at] != '\n' && data_[at] != '\r') ++at;
        text_ends_.push_back(at);
        if (at == size) break;
        if (data_[at] == '\r' && at + 1 < size && data_[at + 1] == '\n') ++at;
        ++at;
    }
}

std::size_t LineIndex::line_of(std::uint64_t offset) const {
    if (offset >= data_.size()) {
        const bool ends_with_line_end = starts_.empty() || text_ends_.back() < data_.size();
        return starts_.size() + (ends_with_line_end ? 1 : 0);
    }
    // The last line that starts at or before the offset (line 1 starts at 0).
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<std::size_t>(after - starts_.begin());
}

std::uint64_t LineIndex::start_of(std::size_t line) const {
    if (line >= 1 && line <= starts_.size()) return starts_[line - 1];
    return data_.size();
}

std::string_view LineIndex::text_of(std::size_t line) const {
    if (line < 1 || line > starts_.size()) return {};
    const std::uint64_t start = starts_[line - 1];
    return data_.substr(start, text_ends_[line - 1] - start);
}

}  // namespace stormsewer
