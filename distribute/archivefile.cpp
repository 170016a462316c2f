#include "distribute/archivefile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

ArchiveFile::ArchiveFile(QString path)
    : m_path(std::move(path))
{
    zip_error_init(&m_error);
}

ArchiveFile::~ArchiveFile()
{
    rollback();
    zip_error_fini(&m_error);
}

zip_source_t *ArchiveFile::source(zip_error_t *error)
{
    return zip_source_function_create(&ArchiveFile::callback, this, error);
}

zip_int64_t ArchiveFile::callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    return static_cast<ArchiveFile *>(state)->handle(data, length, command);
}

zip_int64_t ArchiveFile::handle(void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    switch (command) {
    case ZIP_SOURCE_STAT:
        // Every run writes a new archive: to libzip there is none yet, so it never reads
        // the old one.
        zip_error_set(&m_error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_BEGIN_WRITE:
        return begin() ? 0 : -1;
    case ZIP_SOURCE_WRITE:
        return write(static_cast<const char *>(data), qint64(length)) ? zip_int64_t(length) : -1;
    case ZIP_SOURCE_SEEK_WRITE: {
        auto *args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &m_error);
        if (!args)
            return -1;
        return seek(args->offset, args->whence) ? 0 : -1;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return m_position;
    case ZIP_SOURCE_COMMIT_WRITE:
        return commit() ? 0 : -1;
    case ZIP_SOURCE_ROLLBACK_WRITE:
        rollback();
        return 0;
    case ZIP_SOURCE_REMOVE:
        if (QFile::exists(m_path) && !QFile::remove(m_path)) {
            m_failure = QFile(m_path).errorString();
            zip_error_set(&m_error, ZIP_ER_REMOVE, 0);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&m_error, data, length);
    case ZIP_SOURCE_FREE:
        // The object belongs to the caller, not to libzip.
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // libzip opens for writing only what also says it can be read and sought.
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE,
            ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
            ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    default:
        // Reading back: never asked for, since there is no old archive to read.
        zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

bool ArchiveFile::fail(int zipError)
{
    if (m_file && m_failure.isEmpty())
        m_failure = m_file->errorString();
    zip_error_set(&m_error, zipError, 0);
    return false;
}

bool ArchiveFile::begin()
{
    rollback();
    m_failure.clear();
    m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(ZIP_ER_TMPOPEN);
    m_block.clear();
    m_block.reserve(std::size_t(BlockBytes) + 64 * 1024);
    m_blockStart = m_position = m_end = 0;
    return true;
}

bool ArchiveFile::write(const char *data, qint64 length)
{
    if (!m_file)
        return fail(ZIP_ER_INTERNAL);
    // A write outside the block in memory (a header rewrite behind a large entry) writes
    // the block and starts a new one there.
    const qint64 blockEnd = m_blockStart + qint64(m_block.size());
    if (m_position < m_blockStart || m_position > blockEnd) {
        if (!flush())
            return false;
        m_blockStart = m_position;
    }
    const std::size_t at = std::size_t(m_position - m_blockStart);
    if (at + std::size_t(length) > m_block.size())
        m_block.resize(at + std::size_t(length));
    std::memcpy(m_block.data() + at, data, std::size_t(length));
    m_position += length;
    m_end = qMax(m_end, m_position);
    return qint64(m_block.size()) < BlockBytes || flush();
}

bool ArchiveFile::seek(qint64 offset, int whence)
{
    qint64 base = 0;
    switch (whence) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = m_position;
        break;
    case SEEK_END:
        base = m_end;
        break;
    default:
        zip_error_set(&m_error, ZIP_ER_INVAL, 0);
        return false;
    }
    if (base + offset < 0) {
        zip_error_set(&m_error, ZIP_ER_INVAL, 0);
        return false;
    }
    m_position = base + offset;
    return true;
}

// Writes the block where it belongs and empties it; the next block starts behind it.
bool ArchiveFile::flush()
{
    if (m_block.empty())
        return true;
    if (!m_file->seek(m_blockStart))
        return fail(ZIP_ER_SEEK);
    if (m_file->write(m_block.data(), qint64(m_block.size())) != qint64(m_block.size()))
        return fail(ZIP_ER_WRITE);
    m_blockStart += qint64(m_block.size());
    m_block.clear();
    return true;
}

bool ArchiveFile::commit()
{
    if (!m_file)
        return fail(ZIP_ER_INTERNAL);
    if (!flush())
        return false;
    if (!m_file->commit())
        return fail(ZIP_ER_RENAME);
    m_file.reset();
    return true;
}

void ArchiveFile::rollback()
{
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset(); // removes the temporary file
    }
    m_block.clear();
}
