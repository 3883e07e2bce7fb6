#include "dialogs/c_insert_n.h"

#include "platform/resources.h"

namespace zandrel {

C_Insert_n::C_Insert_n() : CDialog(*FindDialogTemplate(136)) {}

void C_Insert_n::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, 1000, m_n); }

// A refused text leaves m_n untouched, so nothing needs restoring.
void C_Insert_n::OnOK() { CDialog::OnOK(); }

}  // namespace zandrel
