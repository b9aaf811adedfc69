// The mask cursor: walks a numeric mask over a channel, the literal text
// between the fields written as it stands and each value rendered in its
// field.
#include "text/numeric_mask.h"

#include "text/free_format.h"

namespace stormsewer {

namespace {

std::size_t next_field(std::string_view text, std::size_t position) {
    return next_mask_field(text, position);
}

MaskField read_field(std::string_view text, std::size_t& position) {
    return read_mask_field(text, position);
}

// The literal text from the mask's position up to the next field (or the
// end); the position moves there.
std::string_view take_literal(NumericMask& mask) {
    std::size_t start = mask.position;
    mask.position = next_field(mask.text, start);
    return mask.text.substr(start, mask.position - start);
}

// Writes the literal text from the mask's position up to the next field (or
// the end) and moves the position there.
void write_literal(TextChannel& channel, NumericMask& mask) {
    write_chars(channel, take_literal(mask));
}

}  // namespace

void start_mask(NumericMask& mask, std::string_view text) {
    mask.text = text;
    mask.position = 0;
    mask.in_use = true;
}

void write_masked(TextChannel& channel, NumericMask& mask, double value, Precision precision,
                  bool last) {
    if (precision == Precision::single) value = static_cast<float>(value);
    NumberText rendered;
    if (!mask.in_use || next_field(mask.text, 0) == mask.text.size()) {
        // No mask, or a mask without a field: the value in free format, after
        // the mask's text, so that nothing is lost.
        if (mask.in_use) write_chars(channel, mask.text);
        write_chars(channel, precision == Precision::single
                                 ? free_format_single(static_cast<float>(value), rendered)
                                 : free_format_double(value, rendered));
    } else {
        if (mask.position >= mask.text.size()) mask.position = 0;
        const std::string_view before = take_literal(mask);
        MaskField field = read_field(mask.text, mask.position);
        const std::string_view number = render_field(value, field, rendered);
        const std::string_view after = take_literal(mask);
        write_chars(channel, before);
        write_unbroken_chars(channel, number);
        write_chars(channel, after);
    }
    if (last) {
        write_chars(channel, LINE_END);
        mask = NumericMask{};
    }
}

void finish_mask(TextChannel& channel, NumericMask& mask) {
    if (mask.in_use) write_literal(channel, mask);
    mask = NumericMask{};
}

void write_masked_row(TextChannel& channel, std::string_view mask,
                      std::initializer_list<MaskValue> values) {
    write_masked_row(channel, mask, std::span<const MaskValue>(values.begin(), values.size()));
}

void write_masked_row(TextChannel& channel, std::string_view mask,
                      std::span<const MaskValue> values) {
    if (!channel.is_open()) return;
    NumericMask in_use;
    start_mask(in_use, mask);
    std::size_t remaining = values.size();
    for (const MaskValue& entry : values) {
        write_masked(channel, in_use, entry.value, entry.precision, --remaining == 0);
    }
    finish_mask(channel, in_use);
}

}  // namespace stormsewer
