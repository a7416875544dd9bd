// The fax-on-demand general page joins the mailbox configuration sheet.
#include "fodpage.h"
#include "mbxcfgsheet.h"

namespace {
const bool g_registered = (MbxSetFaxOnDemandGeneralPage(MbxMakeFaxOnDemandGeneralPage), true);
}
