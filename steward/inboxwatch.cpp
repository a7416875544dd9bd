#include "inboxwatch.h"

CInboxWatcher::CInboxWatcher(CStewardEngine* engine)
    : m_engine(engine ? *engine : CStewardEngine::Default()), m_pWindow(nullptr), m_bBlink(0), m_timer(0)
{
}

CInboxWatcher::~CInboxWatcher() {}

void CInboxWatcher::Tick() {}

void CInboxWatcher::OnLightTimer() {}
