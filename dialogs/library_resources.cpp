// This library's resources in the host's resource chain.

#include "dialogs/library_resources.h"

#include "platform/hostutils/kr_dialog.h"
#include "resources/resources.h"

namespace {

int g_cookie = 0;  // 0: not in the chain

}  // namespace

int JoinLibraryResources() {
    if (g_cookie == 0) g_cookie = JoinResourceChain(&orta::res::LoadDialogTemplate);
    return g_cookie;
}

void LeaveLibraryResources(int cookie) {
    if (cookie == 0 || cookie != g_cookie) return;
    LeaveResourceChain(cookie);
    g_cookie = 0;
}

void EnsureLibraryResources() {
    JoinLibraryResources();
}
