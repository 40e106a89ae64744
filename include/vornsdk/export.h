#ifndef VORNSDK_EXPORT_H
#define VORNSDK_EXPORT_H

/* Marks what libvornsdk.so offers to hosts. Everything else in it is hidden. */
#define VORNSDK_API __attribute__((visibility("default")))

#endif
