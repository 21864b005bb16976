#pragma once

// Takes the passwords of PostgreSQL connection strings out of the command
// line that other users of the machine see (ps, /proc/PID/cmdline), as
// database clients do. Such an argument is copied for the program's own use
// and argv[i] pointed at the copy; the original bytes, which the system
// shows, get 'x' over the password. A reader of this same argv array goes on
// seeing the whole string.
void hideCommandLinePasswords(int argc, char **argv);
