#pragma once

#include <functional>

class ConnectionLostError;
class Ui;

// A lost connection to the database server is a refusal: the message "Connection Lost" tells
// what happened, the step is undone and the screen keeps what the user typed, to save again.
void showLostConnection(Ui &ui, const ConnectionLostError &lost);
// Runs a user's step; a lost connection is shown as above. False when it was lost.
bool guardConnection(Ui &ui, const std::function<void()> &step);
