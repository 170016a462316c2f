#pragma once

#include <QString>

#include <zip.h>

#include <memory>
#include <vector>

class QSaveFile;

// The file libzip writes an archive into. libzip writes each entry's local header twice,
// before the data and again after it with the sizes, and its own file target does every
// rewrite as a seek, a read and a write on the file: on a collection of small files those
// calls are most of the archive's time. This target keeps the newest block of the archive
// in memory, so that a rewrite is a copy in memory, and writes whole blocks. Like libzip's
// own target it writes under a temporary name and renames when libzip commits, so an old
// archive stays whole until the new one is.
class ArchiveFile
{
public:
    explicit ArchiveFile(QString path);
    ~ArchiveFile();
    ArchiveFile(const ArchiveFile &) = delete;
    ArchiveFile &operator=(const ArchiveFile &) = delete;

    // A source for zip_open_from_source with ZIP_CREATE | ZIP_TRUNCATE. It refers to this
    // object, which outlives the archive it is opened for.
    zip_source_t *source(zip_error_t *error);
    // The system's reason when writing or renaming failed; empty otherwise.
    QString failure() const { return m_failure; }

    // Blocks are written once they reach this size.
    static constexpr qint64 BlockBytes = 1 << 20;

private:
    static zip_int64_t callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t handle(void *data, zip_uint64_t length, zip_source_cmd_t command);
    bool begin();
    bool write(const char *data, qint64 length);
    bool seek(qint64 offset, int whence);
    bool flush();
    bool commit();
    void rollback();
    bool fail(int zipError);

    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    std::vector<char> m_block;  // the archive's bytes from m_blockStart on, not yet written
    qint64 m_blockStart = 0;
    qint64 m_position = 0;
    qint64 m_end = 0;
    QString m_failure;
    zip_error_t m_error;
};
