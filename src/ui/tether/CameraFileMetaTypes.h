#pragma once
// The transfer records and KFTP codes as Qt meta types, so that queued signals can carry them.
#include "camera/stream/CameraRecords.h"

#include <QList>
#include <QMetaType>

Q_DECLARE_METATYPE(K7QStreamServer::generic_file_transfer_info)
Q_DECLARE_METATYPE(K7QStreamServer::kftp_transfer_status_info_t)
Q_DECLARE_METATYPE(QList<K7QStreamServer::generic_file_transfer_info>)
Q_DECLARE_METATYPE(kftp_error_t)
Q_DECLARE_METATYPE(kftp_type_t)

// Registers the five types under the names the queued signals use; safe to call more than once.
void registerCameraFileMetaTypes();
