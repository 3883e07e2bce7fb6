#include "dialogs/c_insert_n.h"

#include "platform/resources.h"
#include "res/resource_ids.h"

namespace zandrel {

C_Insert_n::C_Insert_n() : CDialog(*FindDialogTemplate(IDD_C_INSERT_N)) {}

void C_Insert_n::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_N, m_n); }

// A refused text leaves m_n untouched, so nothing needs restoring.

}  // namespace zandrel
