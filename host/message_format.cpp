// The message formatter: parses each conversion itself and formats only those it has checked, each with
// an argument of the matching type.

#include "host/message_format.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace orta::host {

namespace {

constexpr unsigned kMaxField = 255;  // the longest message there is, so no field needs to be wider

bool IsFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads digits from p on, as a number held at kMaxField.
unsigned ReadField(const char *&p) {
    unsigned value = 0;
    while (IsDigit(*p)) {
        value = value * 10 + static_cast<unsigned>(*p - '0');
        if (value > kMaxField) value = kMaxField;
        ++p;
    }
    return value;
}

void Pad(std::string *out, size_t n, char c) {
    out->append(n, c);
}

// A text field with its width and precision, laid out here (a text argument never reaches printf).
void AppendText(std::string *out, const char *text, bool left, bool hasWidth, unsigned width,
                bool hasPrecision, unsigned precision) {
    size_t len = strlen(text);
    if (hasPrecision && len > precision) len = precision;
    const size_t pad = hasWidth && width > len ? width - len : 0;
    if (!left) Pad(out, pad, ' ');
    out->append(text, len);
    if (left) Pad(out, pad, ' ');
}

}  // namespace

void FormatMessageText(const char *format, const MessageArg &first, const MessageArg &second, char *out,
                       size_t size) {
    if (!out || size == 0) return;
    const MessageArg *args[2] = {&first, &second};
    size_t next = 0;  // the argument the next conversion may take
    std::string result;
    const char *p = format ? format : "";
    while (*p && result.size() < size - 1) {
        if (*p != '%') {
            result += *p++;
            continue;
        }
        if (p[1] == '%') {
            result += '%';
            p += 2;
            continue;
        }
        // Parse one conversion: % flags width .precision l? kind
        const char *start = p++;
        std::string flags;
        while (IsFlag(*p))
            flags += *p++;
        const bool hasWidth = IsDigit(*p);
        const unsigned width = ReadField(p);
        bool hasPrecision = false;
        unsigned precision = 0;
        if (*p == '.') {
            ++p;
            hasPrecision = true;
            precision = ReadField(p);
        }
        const bool isLong = *p == 'l';
        if (isLong) ++p;
        const char kind = *p;
        const bool textKind = kind == 's' && !isLong;
        const bool numberKind = kind == 'd' || kind == 'u' || kind == 'x' || (kind == 'c' && !isLong);
        const MessageArg *arg = next < 2 ? args[next] : nullptr;
        const bool fits = arg && ((textKind && arg->kind == MessageArg::Kind::kText) ||
                                  (numberKind && arg->kind == MessageArg::Kind::kNumber));
        if (!fits) {
            // Not ours to expand: the "%" stands for itself and the rest is read as plain text.
            result += *start;
            p = start + 1;
            continue;
        }
        ++p;
        ++next;
        if (textKind) {
            AppendText(&result, arg->text, flags.find('-') != std::string::npos, hasWidth, width,
                       hasPrecision, precision);
            continue;
        }
        if (kind == 'c') {
            const char c = static_cast<char>(arg->number & 0xFF);
            const char one[2] = {c, '\0'};
            if (c != '\0')
                AppendText(&result, one, flags.find('-') != std::string::npos, hasWidth, width, false, 0);
            continue;
        }
        // A number: the conversion is rebuilt from the checked pieces only, with the argument's own type.
        // "#" means something only for x (and is undefined for the others), so it goes elsewhere.
        if (kind != 'x') std::erase(flags, '#');
        std::string conversion = "%" + flags;
        if (hasWidth) conversion += std::to_string(width);
        if (hasPrecision) conversion += "." + std::to_string(precision);
        char field[2 * kMaxField + 32];
        if (kind == 'd') {
            conversion += 'd';
            snprintf(field, sizeof field, conversion.c_str(), static_cast<int>(arg->number));
        } else {
            conversion += kind;
            snprintf(field, sizeof field, conversion.c_str(),
                     static_cast<unsigned>(static_cast<uint32_t>(arg->number)));
        }
        result += field;
    }
    if (result.size() > size - 1) result.resize(size - 1);
    memcpy(out, result.data(), result.size());
    out[result.size()] = '\0';
}

}  // namespace orta::host
