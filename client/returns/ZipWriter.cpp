/*
 * Builds a zip archive in memory by giving minizip a set of file callbacks that work on a QBuffer.
 * archive() passes the buffer's address as the opaque pointer, openBuffer returns it as the
 * stream, and the other callbacks cast it back.
 */
#include "returns/ZipWriter.h"

#include <QBuffer>
#include <QDateTime>

#include <zip.h>

namespace qv::zip {

namespace {

// minizip's file functions over a QBuffer: it writes, seeks back to complete each local header,
// and tells positions.
voidpf openBuffer(voidpf opaque, const void*, int) { return opaque; }
uLong readBuffer(voidpf, voidpf stream, void* buf, uLong size) { return uLong(static_cast<QBuffer*>(stream)->read(static_cast<char*>(buf), qint64(size))); }
uLong writeBuffer(voidpf, voidpf stream, const void* buf, uLong size)
{
    return uLong(static_cast<QBuffer*>(stream)->write(static_cast<const char*>(buf), qint64(size)));
}
ZPOS64_T tellBuffer(voidpf, voidpf stream) { return ZPOS64_T(static_cast<QBuffer*>(stream)->pos()); }
// minizip expects 0 for success and anything else for failure, the reverse of QBuffer's bool.
// Without a match for current or end, the offset counts from the start.
long seekBuffer(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* b = static_cast<QBuffer*>(stream);
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += b->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += b->size();
    return b->seek(to) ? 0 : -1;
}
// Nothing to release: the buffer belongs to archive(), which still needs its bytes after minizip
// closes the stream.
int closeBuffer(voidpf, voidpf) { return 0; }
int errorBuffer(voidpf, voidpf) { return 0; }

} // namespace

QByteArray archive(const QList<Entry>& entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    zlib_filefunc64_def io{&openBuffer, &readBuffer, &writeBuffer, &tellBuffer, &seekBuffer, &closeBuffer, &errorBuffer, &buffer};
    zipFile zip = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip)
        return {};
    const QDateTime now = QDateTime::currentDateTime();
    // Zeroing the struct leaves dosDate at 0, which makes minizip use tmz_date. Its months run
    // from 0, so QDate's May, 5, is stored as 4.
    zip_fileinfo info{};
    info.tmz_date = {uInt(now.time().second()), uInt(now.time().minute()), uInt(now.time().hour()), uInt(now.date().day()),
                     uInt(now.date().month() - 1), uInt(now.date().year())};
    bool ok = true;
    for (const Entry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        // Bit 11: the name is UTF-8.
        ok = zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                     DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1 << 11, 0)
                 == ZIP_OK
            && zipWriteInFileInZip(zip, e.bytes.constData(), unsigned(e.bytes.size())) == ZIP_OK;
        // The close call stands before "&& ok" so that it runs even after a failed write.
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
        if (!ok)
            break;
    }
    // zipClose writes the central directory and frees the handle, so it also runs after an error,
    // and bytes is complete only from here on.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    return ok ? bytes : QByteArray();
}

} // namespace qv::zip
