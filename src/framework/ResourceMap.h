#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

class QString;

// A Mac resource fork read from its bytes: the resource map's types, ids,
// names and data. A fork whose structure points outside itself reads as
// absent; a single resource whose data lies outside the data area is left out.
class ResourceMap
{
public:
    ResourceMap() = default;  // absent

    static ResourceMap fromBytes(const QByteArray& fork);
    // The resource fork kept in the file's AppleDouble sidecar; absent when none.
    static ResourceMap forFile(const QString& filePath);

    // True for a well-formed fork, including one without resources.
    bool isPresent() const { return m_present; }

    QList<quint32> types() const { return m_types; }  // in map order
    int count(quint32 type) const;
    QList<qint16> ids(quint32 type) const;            // in map order
    bool contains(quint32 type, qint16 id) const;

    // A copy of the resource's bytes; empty when it is missing (see contains()).
    QByteArray data(quint32 type, qint16 id) const;
    // The name's bytes without the length byte, and the name as Mac OS Roman
    // text; empty when the resource has no name.
    QByteArray rawName(quint32 type, qint16 id) const;
    QString name(quint32 type, qint16 id) const;

    std::optional<qint16> idForName(quint32 type, const QString& name) const;
    QByteArray dataNamed(quint32 type, const QString& name) const;

private:
    struct Resource
    {
        quint32 type = 0;      // four-character code
        qint16 id = 0;         // resource id
        qint64 nameStart = -1; // fork offset of the name's length byte; -1 for none
        qint64 dataStart = 0;  // fork offset of the data bytes
        qint64 dataLength = 0; // number of data bytes
    };

    const Resource* find(quint32 type, qint16 id) const;
    QByteArray nameBytes(const Resource& resource) const;

    QByteArray m_fork;           // the whole fork; data and names are read from it
    QList<Resource> m_resources; // in map order
    QList<quint32> m_types;      // distinct types in map order
    bool m_present = false;      // the fork was well formed
};
