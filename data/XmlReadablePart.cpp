#include "XmlReadablePart.h"

#include <QList>

#include <tinyxml2.h>

namespace {

// Where a complete tag ends, and the elements open there, outermost first.
struct TagEnd
{
    qsizetype end;
    QList<QByteArray> open;
};

bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The element name at the position; empty when the text there is no name.
QByteArray NameAt(const QByteArray& content, qsizetype start)
{
    if (start >= content.size() || !IsNameStart(static_cast<unsigned char>(content.at(start))))
        return QByteArray();
    qsizetype end = start + 1;
    while (end < content.size() && IsNameChar(static_cast<unsigned char>(content.at(end))))
        ++end;
    return content.mid(start, end - start);
}

// Every complete tag in document order, up to the first text that cannot be a tag.
QList<TagEnd> TagEnds(const QByteArray& content)
{
    QList<TagEnd> ends;
    QList<QByteArray> open;
    for (qsizetype at = content.indexOf('<'); at >= 0;) {
        // A comment may hold '>' itself; declarations and comments change no nesting.
        const bool comment = content.mid(at, 4) == "<!--";
        const qsizetype close = comment ? content.indexOf("-->", at + 4) : content.indexOf('>', at);
        if (close < 0)
            break;
        const char kind = content.at(at + 1);
        if (kind == '/') {
            if (open.isEmpty() || open.constLast() != NameAt(content, at + 2))
                break;
            open.removeLast();
        } else if (kind != '?' && kind != '!') {
            const QByteArray name = NameAt(content, at + 1);
            if (name.isEmpty())
                break;
            if (content.at(close - 1) != '/')
                open.append(name);
        }
        const qsizetype end = comment ? close + 3 : close + 1;
        ends.append({end, open});
        at = content.indexOf('<', end);
    }
    return ends;
}

QByteArray Closed(const QByteArray& content, const TagEnd& end)
{
    QByteArray text = content.left(end.end);
    for (auto name = end.open.crbegin(); name != end.open.crend(); ++name)
        text += "</" + *name + ">";
    return text;
}

bool Parses(tinyxml2::XMLDocument& document, const QByteArray& text)
{
    return document.Parse(text.constData(), static_cast<size_t>(text.size())) == tinyxml2::XML_SUCCESS;
}

} // namespace

QByteArray ReadableXmlPart(const QByteArray& content)
{
    const QList<TagEnd> ends = TagEnds(content);
    // A well-formed part stays so when cut at an earlier tag, so the longest one is searched
    // by halves.
    tinyxml2::XMLDocument document;
    qsizetype good = -1;
    qsizetype bad = ends.size();
    while (bad - good > 1) {
        const qsizetype middle = good + (bad - good) / 2;
        if (Parses(document, Closed(content, ends.at(middle))))
            good = middle;
        else
            bad = middle;
    }
    return good < 0 ? QByteArray() : Closed(content, ends.at(good));
}

bool ParseReadableXmlPart(tinyxml2::XMLDocument& document, const QByteArray& content)
{
    const QByteArray readable = ReadableXmlPart(content);
    if (!readable.isEmpty() && Parses(document, readable))
        return true;
    document.Clear();
    return false;
}
