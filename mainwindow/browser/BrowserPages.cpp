#include "mainwindow/browser/BrowserPages.h"
