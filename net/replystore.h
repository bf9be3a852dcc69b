#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Where the one fetch path (fetch.h) finds earlier replies and keeps new
// ones, for the requests whose cache policy allows it. The program installs
// the picture cache (cache/picturecache.h); with none installed every
// request goes out to the network as it always did.

// How long a kept reply answers for its request.
enum class Freshness {
    Lasting,  // a picture of a given place or date: the same answer for ever
    RealTime, // the latest picture of an instrument, the Moon now: an hour
};

// One kept reply: the service's bytes as they came, and a description of
// what was shown with them (opaque here).
struct CacheEntry
{
    QString url;
    QDateTime fetched; // UTC
    Freshness freshness = Freshness::Lasting;
    QByteArray description;
    QByteArray body;
};

class ReplyStore
{
public:
    virtual ~ReplyStore() = default;

    // The store's clock (tests set their own).
    virtual QDateTime now() const = 0;
    // The entry of `url`, marked as just used; none when there is none.
    virtual std::optional<CacheEntry> find(const QString &url) = 0;
    // Keeps `entry` in place of one of the same URL. False when it could not
    // be kept, which only means the next request goes out again.
    virtual bool store(const CacheEntry &entry) = 0;
    // Removes the entry of `url`; false when it could not be removed.
    virtual bool drop(const QString &url) = 0;
    // What the status bar says of an answer from `entry` ("from cache, 3
    // days old"), `outOfDate` when it answers only because the network failed.
    virtual QString note(const CacheEntry &entry, bool outOfDate) const = 0;
};

// The store the fetch path consults; none until one is installed. Returns
// the one installed before.
ReplyStore *replyStore();
ReplyStore *installReplyStore(ReplyStore *store);
