#pragma once

namespace riduci {

// Keeps the console open until the user has read the result: waits for a key, then returns.
void wait_for_user();

}  // namespace riduci
