// A job printed into a named output file reaches the printer's port.
//
// Under Wine the spooler copies a job that names its output file into that file as the
// printer driver's PostScript, past the printer's port. The fax printer's port is where its
// driver side turns a job into fax pages, so such a job is handed to the port's command here
// (Wine's spooler settings bind a port to a command), with the output path and the device
// mode's codings and resolution, and the file becomes the fax document the driver writes.
#pragma once

#include <windows.h>

// Nothing to do: the printer's port is no command (a printer on a file or a device keeps what
// the spooler wrote). Not PostScript: the port is a command but the output is no PostScript
// (written by the printer's own driver, or not at all). Delivered: the port command ended
// well. Failed: it did not, and the output file is removed.
enum PortDelivery { portNothingToDo, portDelivered, portFailed, portNotPostScript };

PortDelivery DeliverOutputToPort(const char* printer, const char* output, WORD formats, WORD resolution);
