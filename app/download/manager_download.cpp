#include "app/download/manager_download.h"

DownloadState ManagerDownload;
AddonItem* CurrentItem = nullptr;
