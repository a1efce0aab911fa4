// Small services of the application object.
#include "app/app.h"

namespace varelix {

void request_app_exit(App& app, int code) {
    if (app.shell)
        app.shell->request_exit(code);
}

} // namespace varelix
