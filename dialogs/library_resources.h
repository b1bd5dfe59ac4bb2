// This library's resource module in the host's resource chain, so that dialogs built from a template
// id find the library's own templates.
#ifndef ORTA_DIALOGS_LIBRARY_RESOURCES_H
#define ORTA_DIALOGS_LIBRARY_RESOURCES_H

// Joins the library's resources to the chain once per process; later calls do nothing.
void EnsureLibraryResources();

#endif
