/*
 * Recovers cached formula results and typed booleans from an XLS file without FreeXL. CompoundFile
 * joins the container's sector chains into the Workbook stream, firstWorksheet finds where the
 * sheet's records begin in it, and readXlsFormulaCells walks those records into a sparse map. An
 * entry with empty text has a meaning of its own: it marks a formula cell that has no text to
 * show, which differs from a cell without an entry.
 */
#include "catalogue/WorkbookReader.h"

#include <QFile>

#include <cstring>
#include <optional>
#include <utility>

// FreeXL skips formula cells and reads typed booleans as 0 and 1. This reads the first worksheet's
// FORMULA (cached results) and BOOLERR records straight from the compound file's Workbook stream.
namespace qv::catalogue {
namespace {

// Also what u32 returns past the end of the data, so a link that cannot be read ends its chain.
// Values from kEndOfChain - 2 up are reserved marks, not sector numbers.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr int kMaxChain = 1 << 22;

quint64 littleEndian(const QByteArray& d, qsizetype at, int bytes)
{
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(d.at(at + i));
    return value;
}
quint16 u16(const QByteArray& d, qsizetype at)
{
    return at >= 0 && at + 2 <= d.size() ? quint16(littleEndian(d, at, 2)) : 0;
}
quint32 u32(const QByteArray& d, qsizetype at)
{
    return at >= 0 && at + 4 <= d.size() ? quint32(littleEndian(d, at, 4)) : kEndOfChain;
}

class CompoundFile {
public:
    explicit CompoundFile(QByteArray data) : m_data(std::move(data)) {}

    std::optional<QByteArray> stream(const QString& name)
    {
        if (!m_data.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")) || m_data.size() < 512)
            return std::nullopt;
        const int shift = u16(m_data, 0x1E);
        if (shift != 9 && shift != 12)
            return std::nullopt;
        m_sector = 1 << shift;
        // Caps the walks over FAT and DIFAT links, so a chain that loops still ends: a 1 MiB file
        // with 512-byte sectors allows 2048 steps.
        m_maxSectors = int(std::min<qsizetype>(m_data.size() / m_sector, kMaxChain));
        readFat();
        const auto big = [this](quint32 s) { return sector(s); };
        const QByteArray dir = chain(m_fat, u32(m_data, 0x30), big, m_maxSectors);
        std::optional<QByteArray> root;
        for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
            // The stored length counts bytes and includes the closing zero: "Workbook" has 18, and
            // 18 / 2 - 1 gives 8 characters. The cap of 64 stays inside the name field.
            const int nameBytes = std::min<int>(u16(dir, at + 64), 64);
            const QString entry = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + at),
                                                     std::max(0, nameBytes / 2 - 1));
            const quint8 type = quint8(dir[at + 66]);
            const quint32 start = u32(dir, at + 116), size = u32(dir, at + 120);
            // The root entry's chain is the container for small streams. It comes first in the
            // directory, so root is set before a small stream needs it.
            if (type == 5)
                root = chain(m_fat, start, big, m_maxSectors).left(size);
            if (type != 2 || entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // Streams below the cutoff size in the header lie in 64-byte pieces of the root's
            // data, linked by a separate mini FAT.
            if (size >= u32(m_data, 0x38) || !root)
                return chain(m_fat, start, big, m_maxSectors).left(size);
            const QList<quint32> miniFat = table(chain(m_fat, u32(m_data, 0x3C), big, m_maxSectors));
            const auto mini = [&root](quint32 s) { return root->mid(qsizetype(s) * 64, 64); };
            return chain(miniFat, start, mini, int(root->size() / 64)).left(size);
        }
        return std::nullopt;
    }

private:
    QByteArray sector(quint32 index) const { return m_data.mid((qsizetype(index) + 1) * m_sector, m_sector); }

    static QList<quint32> table(const QByteArray& bytes)
    {
        QList<quint32> out;
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
            out.append(u32(bytes, at));
        return out;
    }

    // The FAT from the sectors the header and the DIFAT chain list; never more sectors than the file has.
    void readFat()
    {
        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors.append(u32(m_data, 0x4C + 4 * i));
        quint32 difat = u32(m_data, 0x44);
        for (int steps = 0; difat < kEndOfChain - 2 && steps < m_maxSectors; ++steps) {
            // The last number in a DIFAT sector links to the next one: of 128 entries in 512
            // bytes, 127 name FAT sectors.
            const QList<quint32> entries = table(sector(difat));
            fatSectors.append(entries.mid(0, entries.size() - 1));
            difat = entries.isEmpty() ? kEndOfChain : entries.last();
        }
        for (qsizetype i = 0; i < fatSectors.size() && i < m_maxSectors; ++i)
            if (fatSectors[i] < kEndOfChain - 2)
                m_fat.append(table(sector(fatSectors[i])));
    }

    // The sectors of a chain joined; a chain longer than `limit` (a loop) is cut there.
    template <typename Read>
    static QByteArray chain(const QList<quint32>& fat, quint32 start, Read read, int limit)
    {
        QByteArray out;
        // The reserved marks lie beyond the table's size, so the size test ends a chain and also
        // rejects bad links. With fat {1, 2, 0xFFFFFFFE}, start 0 reads sectors 0, 1 and 2.
        for (int steps = 0; start < quint32(fat.size()) && steps < limit; ++steps) {
            out += read(start);
            start = fat[start];
        }
        return out;
    }

    QByteArray m_data;
    QList<quint32> m_fat;
    qsizetype m_sector = 512;
    int m_maxSectors = 0;
};

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

// A STRING record: character count, a flag byte (bit 0: two bytes a character), the characters.
QString stringRecord(const QByteArray& body)
{
    const int count = u16(body, 0);
    if (body.size() < 3)
        return {};
    if (body[2] & 1)
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData() + 3),
                                  std::min<qsizetype>(count, (body.size() - 3) / 2));
    return QString::fromLatin1(body.constData() + 3, std::min<qsizetype>(count, body.size() - 3));
}

// The stream offset of the first worksheet's BOF, from the BOUNDSHEET records of the globals.
qsizetype firstWorksheet(const QByteArray& book)
{
    for (qsizetype at = 0; at + 4 <= book.size();) {
        const quint16 id = u16(book, at), length = u16(book, at + 2);
        // The body holds a 4-byte stream offset, a visibility byte and, at at + 9, the sheet type;
        // 0 is a worksheet, so chart sheets are passed over.
        if (id == 0x0085 && length >= 6 && quint8(book.at(at + 9)) == 0)
            return u32(book, at + 4);
        if (id == 0x000A)
            break;
        at += 4 + length;
    }
    return -1;
}

} // namespace

SparseSheet readXlsFormulaCells(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto book = CompoundFile(file.readAll()).stream(QStringLiteral("Workbook"));
    const qsizetype start = book ? firstWorksheet(*book) : -1;
    if (start < 0 || start >= book->size())
        return {};
    SparseSheet cells;
    const QByteArray& d = *book;
    std::optional<std::pair<int, int>> pendingString; // a string result follows in a STRING record
    for (qsizetype at = start; at + 4 <= d.size();) {
        const quint16 id = u16(d, at), length = u16(d, at + 2);
        const QByteArray body = d.mid(at + 4, length);
        at += 4 + length;
        // Stops at the first EOF record; reading on would mix cells of later sheets into the same
        // map.
        if (id == 0x000A)
            break;
        // Other records may stand between a formula and its STRING record, so the pending position
        // survives them; the next formula record drops it.
        if (id == 0x0207 && pendingString) {
            cells[pendingString->first][pendingString->second] = stringRecord(body);
            pendingString.reset();
        } else if (id == 0x0006 && body.size() >= 14) {
            const int row = u16(body, 0), column = u16(body, 2);
            pendingString.reset();
            QString text;
            // Bytes 6 to 13 hold the result. 0xFFFF in the last two marks a result that is not a
            // number, with its kind in byte 6; otherwise the eight bytes are a double.
            if (u16(body, 12) != 0xFFFF) {
                const quint64 bits = littleEndian(body, 6, 8);
                double value = 0;
                memcpy(&value, &bits, sizeof value);
                text = shortestNumberText(value);
            } else if (body[6] == 0) {
                pendingString = std::make_pair(row, column);
            } else if (body[6] == 1) {
                text = body[8] ? QStringLiteral("true") : QStringLiteral("false");
            } else if (body[6] == 2) {
                text = errorText(quint8(body[8]));
            }
            // For a pending string this stores an empty text until its STRING record arrives; a
            // result of a kind not handled above stays empty.
            cells[row][column] = text;
        } else if (id == 0x0205 && body.size() >= 8) {
            // Byte 7 tells errors from booleans: bytes 07 01 give "#DIV/0!", bytes 01 00 give
            // "true".
            cells[u16(body, 0)][u16(body, 2)] = body[7] ? errorText(quint8(body[6]))
                                                       : (body[6] ? QStringLiteral("true") : QStringLiteral("false"));
        }
    }
    return cells;
}

} // namespace qv::catalogue
