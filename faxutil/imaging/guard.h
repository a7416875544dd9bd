// Runs an operation of the imaging classes and turns whatever it throws into an error
// record: 1 on success, 0 with the record filled.
#pragma once

#include <afx.h>

#include <new>

#include "errexc.h"

template <class Operation>
int UtilGuarded(CGlbExc& error, Operation operation)
{
    try {
        operation();
        return 1;
    } catch (CException* e) {
        error.Copy(e);
        e->Delete();
    } catch (const std::bad_alloc&) {
        CMemoryException memory;
        error.Copy(&memory);
    } catch (...) {
        CErrorException unknown(VLERR_UNKNOWN);
        error.Copy(&unknown);
    }
    return 0;
}
