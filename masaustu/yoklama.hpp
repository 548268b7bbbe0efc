// Is an instance of the host already answering on the fixed port?
#pragma once

namespace zarv {

bool calisiyor();

}  // namespace zarv
