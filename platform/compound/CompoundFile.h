#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// Read-only access to OLE compound files (Word documents, Outlook message
// files, property sets) on libgsf. Files are opened for reading only and never
// locked, so archived and read-only documents stay readable. Every read is
// bounded by the stream it reads: nothing here allocates more than the file
// holds.

typedef struct _GsfInput GsfInput;
typedef struct _GsfInfile GsfInfile;

// One child of a storage.
struct CompoundEntry {
    QString name; // as stored; may begin with a control character ("\005SummaryInformation")
    bool isStorage = false;
    qint64 size = 0; // bytes of a stream; 0 for a storage
};

// A stream inside a compound file: a byte sequence with a read position.
class CompoundStream {
public:
    ~CompoundStream();
    CompoundStream(const CompoundStream&) = delete;
    CompoundStream& operator=(const CompoundStream&) = delete;

    qint64 size() const;
    qint64 pos() const;
    // Moves the read position; false (position unchanged) beyond the end.
    bool seek(qint64 offset);
    // Reads up to maxSize bytes at the position; the count read, 0 at the end.
    qint64 read(char* data, qint64 maxSize);
    // Up to maxSize bytes from the position (fewer near the end).
    QByteArray read(qint64 maxSize);
    // The bytes from offset to offset + size, cut at the end of the stream;
    // empty when offset lies beyond it. Leaves the position after them.
    QByteArray readAt(qint64 offset, qint64 size);
    // The whole stream, from its start.
    QByteArray readAll();

private:
    friend class CompoundStorage;
    explicit CompoundStream(GsfInput* input);
    GsfInput* input_;
};

// A storage: a folder of streams and storages.
class CompoundStorage {
public:
    virtual ~CompoundStorage();
    CompoundStorage(const CompoundStorage&) = delete;
    CompoundStorage& operator=(const CompoundStorage&) = delete;

    // The children in the order Windows enumerates them (shorter names first,
    // names of one length compared in upper case), whatever order the file
    // keeps them in.
    QList<CompoundEntry> entries() const;
    // Names are compared without case, as Windows does.
    bool hasStream(const QString& name) const;
    bool hasStorage(const QString& name) const;
    // nullptr when there is no stream (or only a storage) of that name.
    std::unique_ptr<CompoundStream> openStream(const QString& name) const;
    // nullptr when there is no storage (or only a stream) of that name.
    std::unique_ptr<CompoundStorage> openStorage(const QString& name) const;

protected:
    explicit CompoundStorage(GsfInfile* infile);

private:
    int childIndex(const QString& name) const;
    // The child of that name and kind (a new reference), or nullptr.
    GsfInput* openChild(const QString& name, bool storage) const;
    GsfInfile* infile_;
};

// A compound file's root storage.
class CompoundFile : public CompoundStorage {
public:
    // True when the file (or the leading bytes) carry the compound-file
    // signature D0 CF 11 E0 A1 B1 1A E1.
    static bool hasSignature(const QString& fileName);
    static bool hasSignature(const QByteArray& head);

    // Opens a file read-only; nullptr with a reason in *error when the file
    // cannot be read or is no valid compound file.
    static std::unique_ptr<CompoundFile> open(const QString& fileName, QString* error = nullptr);
    // Opens a compound file held in memory (the bytes are copied).
    static std::unique_ptr<CompoundFile> openBuffer(const QByteArray& data,
                                                    QString* error = nullptr);

private:
    explicit CompoundFile(GsfInfile* infile);
    static std::unique_ptr<CompoundFile> openInput(GsfInput* input, QString* error);
};
