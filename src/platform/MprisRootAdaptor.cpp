/*
 * Forwards the MPRIS root interface's Raise and Quit calls to the MprisService it is attached to.
 */
#include "platform/MprisRootAdaptor.h"

#include "platform/MprisService.h"

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service)
{
}

void MprisRootAdaptor::Raise()
{
    m_service->raise();
}

void MprisRootAdaptor::Quit()
{
    m_service->quit();
}
