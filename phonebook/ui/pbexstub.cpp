// Stand-in for the exchange commands while their code is not part of the library: each
// command does nothing and none is offered.
#include "pbexchange.h"

CPhoneBookExchange::CPhoneBookExchange(IPhoneBookHost& host)
    : m_host(host), m_nClipFormat(0), m_pKeptBlock(NULL), m_nKeptSize(0)
{
}
CPhoneBookExchange::~CPhoneBookExchange() {}
void CPhoneBookExchange::OnImport() {}
void CPhoneBookExchange::OnExport() {}
void CPhoneBookExchange::OnCut() {}
void CPhoneBookExchange::OnCopy() {}
void CPhoneBookExchange::OnPaste() {}
void CPhoneBookExchange::OnPrint() {}
void CPhoneBookExchange::OnAbout() {}
BOOL CPhoneBookExchange::CanExport() { return FALSE; }
BOOL CPhoneBookExchange::CanCopy() { return FALSE; }
BOOL CPhoneBookExchange::CanPaste() { return FALSE; }
void CPhoneBookExchange::OnRenderFormat(UINT) {}
void CPhoneBookExchange::OnRenderAllFormats() {}
void CPhoneBookExchange::OnDestroyClipboard() {}
