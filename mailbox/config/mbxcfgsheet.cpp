// The mailbox configuration sheet.
#include "mbxcfgsheet.h"

#include "greetpages.h"
#include "mbxcfgpages.h"
#include "mbxstore.h"
#include "resource.h"

namespace {

// Each instantiation has the exact signature of MBX_CFG_PAGE_FACTORY, so pages of different
// classes fit in one table. The page comes from new and belongs to the caller.
template <class Page> CPropertyPage* Make(CMailboxStore& store) { return new Page(store); }

MBX_CFG_PAGE_FACTORY g_faxOnDemandGeneralPage = nullptr;

// The table holds this wrapper instead of the registered pointer, so the pointer is read when a
// sheet is built and a later registration still takes effect.
CPropertyPage* MakeFaxOnDemandGeneralPage(CMailboxStore& store)
{
    return g_faxOnDemandGeneralPage ? g_faxOnDemandGeneralPage(store) : nullptr;
}

// The pages of each kind of mailbox, in order. A factory may make no page (the fax-on-demand
// general page while none is registered); the sheet shows the others.
struct PageSlot {
    MBX_CFG_PAGE_FACTORY make;
    // 0 leaves the page's help ID as the page itself set it.
    UINT helpContext;
};

const PageSlot kFaxOnDemandPages[] = {
    {MakeFaxOnDemandGeneralPage, 0},
    {Make<CMailboxCfgGreetingPage>, 6000},
};
const PageSlot kDataPages[] = {
    {Make<CMailboxCfgDataGeneralPage>, 0},
    {Make<CMailboxCfgGreetingPage>, 6001},
};
const PageSlot kVoicePages[] = {
    {Make<CMailboxCfgVoiceGeneralPage>, 0},
    {Make<CMailboxCfgVoiceGreetingPage>, 0},
};
const PageSlot kNotifyPages[] = {
    {Make<CMailboxCfgNotifyPage>, 0},
};

UINT TypeText(int type)
{
    switch (type) {
    case MAILBOX_TYPE_FAX_ON_DEMAND:
        return IDS_TYPE_FAXONDEMAND;
    case MAILBOX_TYPE_DATA:
        return IDS_TYPE_DATA;
    default:
        return IDS_TYPE_VOICEFAX;
    }
}

}  // namespace

void MbxSetFaxOnDemandGeneralPage(MBX_CFG_PAGE_FACTORY factory) { g_faxOnDemandGeneralPage = factory; }

CMailboxCfgSheet::CMailboxCfgSheet(CMailboxStore& store, uint32_t mailbox, CWnd* parent,
                                   UINT selectPage)
    : CPropertySheet(IDS_CFG_SHEET_TITLE, parent, selectPage), m_store(store),
      m_mailbox(mailbox), m_type(0)
{
    // The order is fixed: the pages made by AddPages copy from the loaded edit record, and m_type
    // must be set before AddPages switches on it.
    m_store.LoadForEdit(mailbox, MBX_EDIT_EXISTING);
    m_type = m_store.GetType(mailbox);
    AddPages();
}

CMailboxCfgSheet::~CMailboxCfgSheet()
{
    // CPropertySheet keeps only pointers to pages added with AddPage and does not delete them, so
    // the sheet frees them itself.
    for (INT_PTR i = 0; i < m_ownPages.GetSize(); ++i)
        delete static_cast<CPropertyPage*>(m_ownPages[i]);
}

void CMailboxCfgSheet::AddPages()
{
    auto add = [this](const PageSlot* slots, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            CPropertyPage* page = slots[i].make(m_store);
            if (!page)
                continue;
            if (slots[i].helpContext)
                page->SetHelpID(slots[i].helpContext);
            m_ownPages.Add(page);
            AddPage(page);
        }
    };
// The count comes from sizeof, so slots must be the array itself, not a pointer to it.
#define MBX_ADD(slots) add(slots, sizeof slots / sizeof slots[0])
    switch (m_type) {
    case MAILBOX_TYPE_FAX_ON_DEMAND:
        MBX_ADD(kFaxOnDemandPages);
        break;
    case MAILBOX_TYPE_DATA:
        MBX_ADD(kDataPages);
        break;
    default:
        MBX_ADD(kVoicePages);
        // An unknown type, 0 for instance, still gets the two voice pages but no notification
        // page; types 1 and 4 get all three.
        if (m_type == MAILBOX_TYPE_VOICE || m_type == MAILBOX_TYPE_DEFAULT)
            MBX_ADD(kNotifyPages);
        break;
    }
#undef MBX_ADD
}

INT_PTR CMailboxCfgSheet::DoModal()
{
    if (GetPageCount() == 0)
        return IDCANCEL;
    return CPropertySheet::DoModal();
}

BOOL CMailboxCfgSheet::OnInitDialog()
{
    BOOL result = CPropertySheet::OnInitDialog();
    CString format, typeText, title;
    format.LoadString(IDS_CFG_SHEET_TITLE);
    typeText.LoadString(TypeText(m_type));
    // The constructor passed the unfilled format as the caption. Format is variadic, so the casts
    // must match the resource string's placeholders: a string, then an unsigned long.
    title.Format(format, (const char*)typeText, (unsigned long)m_mailbox);
    SetTitle(title);
    return result;
}
