/*
 * Parses an answer step by step. feed() adds the bytes to m_pending and runs the step that m_part
 * names until one needs more bytes or m_state leaves reading. readHead() parses the head and lets
 * startBody() choose the framing; the body steps then move bytes from m_pending into m_answer. The
 * steps share m_searched and m_remaining, so each must leave them fit for the next one.
 */
#include "commons/http/http_answer_reader.h"

#include <utility>

namespace {

// Also bounds a chunk line, and the trailers taken together.
constexpr qsizetype headLimit = 64 * 1024;
// A service that keeps sending interim answers would hold the connection open
// past the inactivity limit.
constexpr int interimLimit = 16;
const QByteArray lineEnd = QByteArrayLiteral("\r\n");

// Digits only, no sign or blank, at most 15 of them; -1 otherwise.
qint64 numberOf(QByteArrayView text, int base)
{
    // Fifteen hexadecimal digits stay below 2^60, so neither the number nor its sum with a body
    // size can overflow a qint64.
    if (text.isEmpty() || text.size() > 15)
        return -1;
    qint64 number = 0;
    for (const char character : text) {
        // Setting bit 0x20 turns "A" to "F" into lower case. In base 16, "1aF" goes 1, 26, 431.
        const char lower = char(character | 0x20);
        const int digit = character >= '0' && character <= '9'         ? character - '0'
                          : base == 16 && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10
                                                                       : -1;
        if (digit < 0)
            return -1;
        number = number * base + digit;
    }
    return number;
}

} // namespace

HttpAnswerReader::HttpAnswerReader(qint64 bodyLimit)
    : m_bodyLimit(bodyLimit)
{
}

// Steps back by one byte less than the terminator, to find one split between two feeds: after 10
// searched bytes, a search for four bytes resumes at 7. A hit resets m_searched, because the
// caller then removes bytes from the front.
qsizetype HttpAnswerReader::endWithin(QByteArrayView terminator, qsizetype room)
{
    // The search goes on where the last one stopped, so that an answer arriving a
    // byte at a time is not searched again and again.
    const qsizetype end = m_pending.indexOf(terminator, std::max<qsizetype>(0, m_searched - terminator.size() + 1));
    if (end >= 0) {
        m_searched = 0;
        return end <= room ? end : -2;
    }
    m_searched = m_pending.size();
    // The last bytes may be the start of the terminator. With room for 10 and a two-byte
    // terminator, 11 pending bytes may still fit, but with 12 it could start at 11 at the
    // earliest, which is too late.
    return m_pending.size() - (terminator.size() - 1) > room ? -2 : -1;
}

HttpAnswerReader::State HttpAnswerReader::feed(QByteArrayView bytes)
{
    if (m_state != State::reading)
        return m_state;
    m_pending.append(bytes);
    for (bool more = true; more && m_state == State::reading;) {
        switch (m_part) {
        case Part::head:
            more = readHead();
            break;
        case Part::sizedBody:
        case Part::closedBody:
        case Part::chunkData:
            more = readBody();
            break;
        case Part::chunkLine:
            more = readChunkLine();
            break;
        case Part::chunkEnd:
            more = readChunkEnd();
            break;
        case Part::trailers:
            more = readTrailers();
            break;
        // Bytes that came after the answer stay in m_pending and are not looked at.
        case Part::done:
            m_state = State::complete;
            break;
        }
    }
    return m_state;
}

HttpAnswerReader::State HttpAnswerReader::end()
{
    if (m_state == State::reading)
        stop(m_part == Part::closedBody ? State::complete : State::malformed);
    return m_state;
}

HttpResponse HttpAnswerReader::takeAnswer()
{
    return std::exchange(m_answer, {});
}

bool HttpAnswerReader::readHead()
{
    const qsizetype end = endWithin("\r\n\r\n", headLimit);
    if (end < 0) {
        if (end == -2)
            stop(State::malformed);
        return false;
    }
    if (!parseHead(QByteArrayView(m_pending).first(end))) {
        stop(State::malformed);
        return false;
    }
    // parseHead() copied what it keeps, so the bytes under its view can go now, with the four of
    // the blank line.
    m_pending.remove(0, end + 4);
    if (m_answer.statusCode >= 200) {
        // This may stop the reading; true is still right, as the loop in feed() checks m_state
        // too.
        startBody();
        return true;
    }
    // An interim answer: the real one follows.
    m_answer = {};
    if (++m_interimAnswers > interimLimit) {
        stop(State::malformed);
        return false;
    }
    return true;
}

bool HttpAnswerReader::parseHead(QByteArrayView head)
{
    // "HTTP/1.1 201 Created": the version, a blank, three digits, then a blank and the reason.
    const qsizetype statusEnd = head.indexOf(lineEnd);
    const QByteArrayView status = statusEnd < 0 ? head : head.first(statusEnd);
    // "HTTP/1.1 200" is the shortest line taken, at 12 bytes, and gives an empty reason; "HTTP/1.1
    // 2000" fails because byte 12 is not a blank.
    if (!status.startsWith("HTTP/1.") || status.size() < 12 || status.at(8) != ' '
        || (status.size() > 12 && status.at(12) != ' '))
        return false;
    const qint64 code = numberOf(status.sliced(9, 3), 10);
    if (code < 100 || code > 599)
        return false;
    m_answer.statusCode = int(code);
    m_answer.reasonPhrase = status.sliced(std::min<qsizetype>(13, status.size())).toByteArray();

    for (qsizetype start = statusEnd < 0 ? head.size() : statusEnd + 2; start < head.size();) {
        // The head comes without its final line end, so the last header runs to the end of the
        // view.
        qsizetype stop = head.indexOf(lineEnd, start);
        if (stop < 0)
            stop = head.size();
        const QByteArrayView line = head.sliced(start, stop - start);
        const qsizetype colon = line.indexOf(':');
        // A blank before the colon is refused, and with it a header continued on an indented line.
        if (colon <= 0 || line.first(colon).contains(' ') || line.first(colon).contains('\t'))
            return false;
        m_answer.headers.append({line.first(colon).toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
        start = stop + 2;
    }
    return true;
}

void HttpAnswerReader::startBody()
{
    const QByteArray coding = m_answer.header("Transfer-Encoding").toLower();
    if (!coding.isEmpty()) {
        // Chunks decide the size, whatever a Content-Length beside them says.
        m_part = coding.endsWith("chunked") ? Part::chunkLine : Part::closedBody;
        return;
    }
    const QByteArray length = m_answer.header("Content-Length");
    if (!length.isEmpty()) {
        // Repeated headers come joined, so two lengths read as "5, 5", which is no number and
        // makes the answer malformed.
        m_remaining = numberOf(length, 10);
        if (m_remaining < 0)
            return stop(State::malformed);
        if (m_remaining > m_bodyLimit)
            return stop(State::tooLarge);
        m_part = m_remaining == 0 ? Part::done : Part::sizedBody;
        return;
    }
    // Without either header only the status tells: these two have no body, and any other answer
    // runs until end() is called.
    m_part = m_answer.statusCode == 204 || m_answer.statusCode == 304 ? Part::done : Part::closedBody;
}

bool HttpAnswerReader::readBody()
{
    // Takes all there is and asks for more, since only the end of the connection completes such a
    // body.
    if (m_part == Part::closedBody) {
        takeBody(m_pending.size());
        return false;
    }
    m_remaining -= takeBody(m_remaining);
    if (m_remaining > 0)
        return false;
    m_part = m_part == Part::chunkData ? Part::chunkEnd : Part::done;
    return true;
}

qint64 HttpAnswerReader::takeBody(qint64 wanted)
{
    const qsizetype taken = qsizetype(std::min<qint64>(wanted, m_pending.size()));
    // For a body without an announced size, this is the check that holds the limit.
    if (m_answer.body.size() + taken > m_bodyLimit) {
        stop(State::tooLarge);
        return 0;
    }
    m_answer.body.append(m_pending.constData(), taken);
    m_pending.remove(0, taken);
    return taken;
}

bool HttpAnswerReader::readChunkLine()
{
    const qsizetype end = endWithin(lineEnd, headLimit);
    if (end < 0) {
        if (end == -2)
            stop(State::malformed);
        return false;
    }
    QByteArrayView line = QByteArrayView(m_pending).first(end);
    if (const qsizetype extension = line.indexOf(';'); extension >= 0)
        line = line.first(extension);
    const qint64 size = numberOf(line.trimmed(), 16);
    if (size < 0) {
        stop(State::malformed);
        return false;
    }
    // Refuses a chunk by its announced size, before its data is awaited.
    if (m_answer.body.size() + size > m_bodyLimit) {
        stop(State::tooLarge);
        return false;
    }
    m_pending.remove(0, end + 2);
    m_remaining = size;
    m_part = size == 0 ? Part::trailers : Part::chunkData;
    return true;
}

bool HttpAnswerReader::readChunkEnd()
{
    // The two bytes may arrive apart, so a lone CR is not judged yet.
    if (m_pending.size() < 2)
        return false;
    if (!m_pending.startsWith(lineEnd)) {
        stop(State::malformed);
        return false;
    }
    m_pending.remove(0, 2);
    m_part = Part::chunkLine;
    return true;
}

bool HttpAnswerReader::readTrailers()
{
    // Trailing headers are read over, as much as a head may hold; the count of
    // their bytes goes in m_remaining, which the last chunk left at 0.
    const qsizetype end = endWithin(lineEnd, headLimit - m_remaining);
    if (end < 0) {
        if (end == -2)
            stop(State::malformed);
        return false;
    }
    m_pending.remove(0, end + 2);
    m_remaining += end + 2;
    // An empty line ends the trailers. For "X: 1" and then an empty line, the first pass counts 6
    // bytes and the second finds the end at 0.
    if (end == 0)
        m_part = Part::done;
    return true;
}

// Empties m_pending, so views and indexes into it are void afterwards and callers must return at
// once.
void HttpAnswerReader::stop(State state)
{
    m_state = state;
    m_pending.clear();
}
