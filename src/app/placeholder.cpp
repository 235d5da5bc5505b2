namespace tg { void app_placeholder() {} }
