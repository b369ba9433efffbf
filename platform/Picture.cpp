#include "Picture.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <future>

namespace brevasto::PictureKinds {

namespace {

QHash<QString, PictureDecoder> &Kinds()
{
    static QHash<QString, PictureDecoder> kinds;
    return kinds;
}

// Pictures being decoded ahead, by path; only the GUI thread reads or changes this.
QHash<QString, std::shared_future<QImage>> &Ahead()
{
    static QHash<QString, std::shared_future<QImage>> ahead;
    return ahead;
}

QImage Decode(const QString &path, const PictureDecoder &decoder)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decoder(file.readAll());
}

} // namespace

void Prefetch(const QString &path)
{
    const auto kind = Kinds().constFind(QFileInfo(path).suffix().toLower());
    if (kind == Kinds().constEnd() || Ahead().contains(path))
        return;
    Ahead().insert(path, std::async(std::launch::async, Decode, path, *kind).share());
}

void Register(const QString &extension, PictureDecoder decoder)
{
    Kinds().insert(extension.toLower(), std::move(decoder));
}

void Unregister(const QString &extension)
{
    Kinds().remove(extension.toLower());
}

bool IsRegistered(const QString &extension)
{
    return Kinds().contains(extension.toLower());
}

QImage Load(const QString &path)
{
    const std::shared_future<QImage> ahead = Ahead().take(path);
    const auto kind = Kinds().constFind(QFileInfo(path).suffix().toLower());
    if (kind == Kinds().constEnd())
        return {}; // a kind unknown by now makes no picture, decoded ahead or not
    // A decoding failure ahead is thrown here, as it would be without the head start.
    return ahead.valid() ? ahead.get() : Decode(path, *kind);
}

} // namespace brevasto::PictureKinds
