// This library's resource module in the host's resource chain, so that dialogs built from a template
// id find the library's own templates.
#ifndef ORTA_DIALOGS_LIBRARY_RESOURCES_H
#define ORTA_DIALOGS_LIBRARY_RESOURCES_H

// What the library does when it is loaded: joins the chain (once; a second call gives the same
// cookie) and returns the cookie that LeaveLibraryResources takes when it is unloaded.
int JoinLibraryResources();
void LeaveLibraryResources(int cookie);

// Joins the chain unless the library is in it already (for dialogs used without the plug-in's start).
void EnsureLibraryResources();

#endif
