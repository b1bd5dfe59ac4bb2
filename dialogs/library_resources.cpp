// This library's resources in the host's resource chain.

#include "dialogs/library_resources.h"

#include "platform/hostutils/kr_dialog.h"
#include "resources/resources.h"

void EnsureLibraryResources() {
    static const int cookie = JoinResourceChain(&orta::res::LoadDialogTemplate);
    (void)cookie;
}
