/*
 * Converts between the UTF-16 Text and UTF-8 through ICU, and works on text one code unit at a
 * time: upper-casing, trimming fill blanks, escaping control characters, counting print columns.
 * NFKC folding goes through ICU and falls back to the unchanged text when ICU reports a failure.
 */
#include "platform/text.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace regdisc {

std::string toUtf8(TextView text)
{
    std::string out;
    // The read-only UnicodeString aliases the view's code units instead of copying them, and
    // toUTF8String appends its result to `out`.
    icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
    return out;
}

Text fromUtf8(std::string_view utf8)
{
    const icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return Text(s.getBuffer(), static_cast<size_t>(s.length()));
}

Text fromAscii(std::string_view ascii)
{
    return Text(ascii.begin(), ascii.end());
}

Text toUpper(TextView text)
{
    Text out(text);
    for (char16_t &c : out)
        if (!U16_IS_SURROGATE(c))
            c = static_cast<char16_t>(u_toupper(c));
    return out;
}

TextView trimEnd(TextView text, bool (*isBlank)(char16_t))
{
    size_t e = text.size();
    while (e > 0 && isBlank(text[e - 1]))
        --e;
    return text.substr(0, e);
}

TextView trimBoth(TextView text, bool (*isBlank)(char16_t))
{
    text = trimEnd(text, isBlank);
    size_t b = 0;
    while (b < text.size() && isBlank(text[b]))
        ++b;
    return text.substr(b);
}

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

Text escapeControls(TextView text)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    Text out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'\\') {
            out += u"\\\\";
        } else if (isControl(c)) {
            out += u"\\x";
            // C0 and C1 controls stop at 0x9F, so two hex digits always suffice. For example, ESC
            // (0x1B) becomes kHex[1] then kHex[0xB], giving "\x1B".
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

int printColumns(TextView text)
{
    int columns = 0;
    for (char16_t c : text)
        columns += c < 0x80 ? 1 : 2;
    return columns;
}

Text compatibilityFolded(TextView text)
{
    UErrorCode error = U_ZERO_ERROR;
    const icu::Normalizer2 *nfkc = icu::Normalizer2::getNFKCInstance(error);
    // When no NFKC instance can be had, the text is returned unchanged, as it is when the
    // normalize call fails.
    if (U_FAILURE(error) || !nfkc)
        return Text(text);
    const icu::UnicodeString folded =
        nfkc->normalize(icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())), error);
    if (U_FAILURE(error))
        return Text(text);
    return Text(folded.getBuffer(), static_cast<size_t>(folded.length()));
}

}  // namespace regdisc
