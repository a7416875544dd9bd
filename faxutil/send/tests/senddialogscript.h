// The send dialog's stand-in of the send tests, installed with TransSetSendDialog: the first
// time the user attaches the documents (each cut to its first two pages where it has more),
// adds a recipient, asks for a cover page when told to, and sends; every later time it keeps
// what the fax then holds (the attachments' paths), and the user cancels.
#pragma once

#include <string>
#include <vector>

#include "transact.h"

namespace vlsendtest {

struct SendDialogScript
{
    static std::vector<std::string>& Documents() { static std::vector<std::string> d; return d; }
    static bool& Cover() { static bool c = false; return c; }
    // What the dialog showed each time it came up.
    static std::vector<std::vector<std::string>>& Shown() { static std::vector<std::vector<std::string>> s; return s; }

    static void Start(const std::vector<std::string>& documents, bool cover)
    {
        Documents() = documents;
        Cover() = cover;
        Shown().clear();
        TransSetSendDialog(Run);
    }
    static int Run(CFaxTransaction* t, HWND, int, int)
    {
        std::vector<std::string> attached;
        POSITION pos = t->m_Attachments.GetHeadPosition();
        while (pos != nullptr)
            attached.push_back((const char*)t->m_Attachments.GetItem(pos)->GetPath());
        Shown().push_back(attached);
        if (Shown().size() > 1)
            return 0;
        for (const std::string& d : Documents()) {
            CAttachmentItem* item = new CAttachmentItem(d.c_str());
            if (item->GetPageCount() > 2) {
                item->m_nFirstPage = 1;
                item->m_nLastPage = 2;
            }
            t->m_Attachments.Append(item);
        }
        TransAddRecipient(t, "5550401");
        TransSetOption(t, 1, Cover() ? 1 : 0);
        return 1;
    }
};

}  // namespace vlsendtest
