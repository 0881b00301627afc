/* The real-time kernel's types and calls that applications of the unit use. */
#ifndef OSTRAKINE_RTEMS_H
#define OSTRAKINE_RTEMS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int rtems_unsigned32;
typedef int rtems_boolean;
typedef unsigned int rtems_id;
typedef unsigned int rtems_status_code;
typedef unsigned int rtems_task_argument;
typedef void rtems_task;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define RTEMS_SUCCESSFUL 0
#define RTEMS_SELF ((rtems_id)0)

rtems_status_code rtems_task_delete(rtems_id id);

#ifdef __cplusplus
}
#endif

#endif
