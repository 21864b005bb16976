/*
 * Owns the engine's backend and opens it on request; ensureOpen does nothing while it is already
 * open.
 */
#include "data/Connection.h"

namespace data {

Connection::Connection(std::unique_ptr<Backend> backend, QObject *parent)
    : QObject(parent), backend_(std::move(backend))
{
}

void Connection::open() { backend_->open(); }

void Connection::ensureOpen()
{
    if (!connected())
        open();
}

} // namespace data
