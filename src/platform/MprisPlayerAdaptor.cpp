/*
 * Forwards each property read and method call of the MPRIS Player interface to the MprisService,
 * which is also the adaptor's Qt parent, so the service lives as long as the adaptor. Each
 * transport method maps onto one NowPlaying command; Seek passes its relative offset to skip, and
 * SetPosition hands the track id with the absolute position to the service.
 */
#include "platform/MprisPlayerAdaptor.h"

#include "platform/MprisService.h"

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_service->playbackStatus();
}

double MprisPlayerAdaptor::rate() const
{
    return m_service->rate();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_service->metadata();
}

qlonglong MprisPlayerAdaptor::position() const
{
    return m_service->position();
}

void MprisPlayerAdaptor::Next()
{
    m_service->command(NowPlaying::Command::next);
}

void MprisPlayerAdaptor::Previous()
{
    m_service->command(NowPlaying::Command::previous);
}

void MprisPlayerAdaptor::Pause()
{
    m_service->command(NowPlaying::Command::pause);
}

void MprisPlayerAdaptor::PlayPause()
{
    m_service->command(NowPlaying::Command::togglePlayPause);
}

void MprisPlayerAdaptor::Stop()
{
    m_service->command(NowPlaying::Command::stop);
}

void MprisPlayerAdaptor::Play()
{
    m_service->command(NowPlaying::Command::play);
}

void MprisPlayerAdaptor::Seek(qlonglong Offset)
{
    m_service->skip(Offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
{
    m_service->setPosition(TrackId, Position);
}
