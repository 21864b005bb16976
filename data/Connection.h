#pragma once
#include "data/Backend.h"

#include <QObject>

#include <memory>

namespace data {

// The one database connection of the program's life.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(std::unique_ptr<Backend> backend, QObject *parent = nullptr);

    void open(); // throws DatabaseError
    bool connected() const { return backend_->isOpen(); }
    // Tries again to connect when an earlier attempt failed.
    void ensureOpen();
    Backend &backend() { return *backend_; }

private:
    std::unique_ptr<Backend> backend_;
};

} // namespace data
